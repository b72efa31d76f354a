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
    const QCommandLineOption toggleOption(QStringLiteral("toggle"),
        QStringLiteral("Start or stop dictation in the running Meravox (for a key binding of your desktop)."));
    const QCommandLineOption quitOption(QStringLiteral("quit"), QStringLiteral("Quit the running Meravox."));
    parser.addOption(toggleOption);
    parser.addOption(quitOption);
    parser.addPositionalArgument(QStringLiteral("url"),
        QStringLiteral("A meravox:// link to hand to Meravox (sign-in)."), QStringLiteral("[url]"));

    CommandLine result;
    // Qt names the executable by its path (or not at all before the application object exists).
    result.helpText = parser.helpText();
    result.helpText.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: meravox"));
    if (!parser.parse(arguments)) {
        result.action = Action::invalid;
        result.errorText = parser.errorText();
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(helpOption)) {
        result.action = Action::help;
    } else if (parser.isSet(versionOption)) {
        result.action = Action::version;
    } else if (int(parser.isSet(toggleOption)) + int(parser.isSet(quitOption)) + int(!positional.isEmpty()) > 1) {
        result.action = Action::invalid;
        result.errorText = QStringLiteral("Give only one of --toggle, --quit or a link.");
    } else if (parser.isSet(toggleOption)) {
        result.request.kind = InstanceRequest::Kind::toggle;
    } else if (parser.isSet(quitOption)) {
        result.request.kind = InstanceRequest::Kind::quit;
    } else if (positional.size() == 1 && InstanceRequest::isAcceptableUrl(QUrl(positional.first()))) {
        result.request = {InstanceRequest::Kind::openUrl, QUrl(positional.first())};
    } else if (!positional.isEmpty()) {
        result.action = Action::invalid;
        result.errorText = QStringLiteral("Unknown argument: %1").arg(positional.first());
    }
    return result;
}
