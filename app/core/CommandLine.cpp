#include "core/CommandLine.h"

#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Meravox — dictation for Amharic and English. Press the shortcut, speak, press it again: "
                       "the text lands where your cursor is."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    CommandLine result;
    result.helpText = parser.helpText();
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
