#include "core/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Meravox — dictation for Amharic and English. Press the shortcut, speak, press it again: "
                       "the text lands where your cursor is."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    CommandLine result;
    // Qt names the executable by its path (or not at all before the application object exists).
    result.helpText = parser.helpText();
    result.helpText.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: meravox"));
    if (!parser.parse(arguments)) {
        result.action = Action::invalid;
        result.errorText = parser.errorText();
        return result;
    }
    if (parser.isSet(helpOption))
        result.action = Action::help;
    else if (parser.isSet(versionOption))
        result.action = Action::version;
    else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::invalid;
        result.errorText = QStringLiteral("Unknown argument: %1").arg(parser.positionalArguments().first());
    }
    return result;
}
