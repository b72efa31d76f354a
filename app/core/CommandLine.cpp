/*
 * Turns the process arguments into one CommandLine value and runs nothing itself. parse checks in
 * a fixed order: a `transcribe` command in first place goes to its own parser, then any render
 * switch anywhere, then --auth-probe, and only then does a general QCommandLineParser handle help,
 * version, --toggle, --quit or a single link. Both parser paths build the help text before
 * parsing, and bad or conflicting input comes back as the invalid action with an error text.
 */
#include "app/core/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Recognised only as arguments[1]; in any other place it reaches the general parser as an ordinary
// positional argument.
const QString transcribeCommand = QStringLiteral("transcribe");

// `meravox transcribe FILE… [--language am|am-en|en] [--allow-partial]`: file jobs without a window.
CommandLine parseTranscribe(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Transcribes audio files and prints each transcript. The transcripts go to the history as in "
                       "the app."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption languageOption(QStringLiteral("language"),
        QStringLiteral("am (Amharic only), am-en (Amharic + English) or en (English only, on this computer). "
                       "Default: the language set in Meravox."),
        QStringLiteral("mode"));
    const QCommandLineOption partialOption(QStringLiteral("allow-partial"),
        QStringLiteral("When today's allowance covers only the start of a file, transcribe that start without "
                       "asking."));
    parser.addOption(languageOption);
    parser.addOption(partialOption);
    parser.addPositionalArgument(
        QStringLiteral("files"), QStringLiteral("Audio or video files."), QStringLiteral("FILE…"));

    CommandLine result;
    result.helpText = parser.helpText();
    // Qt puts the executable's path after "Usage:" and never sees the command word here, so e.g.
    // "Usage: /usr/bin/meravox [options]" becomes "Usage: meravox transcribe [options]"; the
    // optional group swallows the existing "[options]" so it is not doubled.
    result.helpText.replace(QRegularExpression(QStringLiteral("^Usage: \\S+( \\[options\\])?")),
        QStringLiteral("Usage: meravox transcribe [options]"));
    QStringList withoutCommand = arguments;
    // Dropping the command word keeps the program name at index 0, which the parser skips, so
    // [meravox, transcribe, a.mp3] parses as [meravox, a.mp3].
    withoutCommand.removeAt(1);
    if (!parser.parse(withoutCommand)) {
        result.action = CommandLine::Action::invalid;
        result.errorText = parser.errorText();
        return result;
    }
    // Checked before the file count, so `meravox transcribe --help` succeeds without naming any
    // file.
    if (parser.isSet(helpOption)) {
        result.action = CommandLine::Action::help;
        return result;
    }
    result.files = parser.positionalArguments();
    result.allowPartial = parser.isSet(partialOption);
    if (parser.isSet(languageOption)) {
        result.language = parser.value(languageOption);
        // Exact, case-sensitive match: "EN" or "am_en" is refused with the message below.
        if (result.language != QLatin1String("am") && result.language != QLatin1String("am-en")
            && result.language != QLatin1String("en")) {
            result.action = CommandLine::Action::invalid;
            result.errorText = QStringLiteral("Unknown language \"%1\": use am, am-en or en.").arg(result.language);
            return result;
        }
    }
    // Tested after the language, so a bad language is reported even when files are also missing.
    if (result.files.isEmpty()) {
        result.action = CommandLine::Action::invalid;
        result.errorText = QStringLiteral("Name at least one audio file to transcribe.");
        return result;
    }
    result.action = CommandLine::Action::transcribe;
    return result;
}

// The picture switches; meravox-render reads their arguments.
const QStringList renderSwitches = {QStringLiteral("--render-popover"), QStringLiteral("--render-impact"),
    QStringLiteral("--render-onboarding"), QStringLiteral("--render-spellcheck"), QStringLiteral("--render-window")};
const QString authProbeSwitch = QStringLiteral("--auth-probe");

CommandLine invalid(QString text)
{
    CommandLine result;
    result.action = CommandLine::Action::invalid;
    result.errorText = std::move(text);
    return result;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    if (arguments.size() > 1 && arguments.at(1) == transcribeCommand)
        return parseTranscribe(arguments);
    // Harness switches win wherever they stand.
    for (const QString& name : renderSwitches) {
        // Index 0 is the program itself, so only real arguments can select the harness.
        if (arguments.indexOf(name) > 0) {
            CommandLine result;
            result.action = Action::render;
            return result;
        }
    }
    if (const qsizetype index = arguments.indexOf(authProbeSwitch); index > 0) {
        // --auth-probe must be the last argument: in [meravox, --auth-probe, x] the size 3 exceeds
        // index 1 + 1, so the launch is invalid; arguments before it are ignored.
        if (arguments.size() > index + 1)
            return invalid(QStringLiteral("--auth-probe takes no arguments"));
        CommandLine result;
        result.action = Action::authProbe;
        return result;
    }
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
    parser.addPositionalArgument(transcribeCommand,
        QStringLiteral("\"meravox transcribe FILE…\" prints the transcripts of audio files (see its --help)."),
        QStringLiteral("| transcribe FILE…"));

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
    // With no option and no argument the action stays run and the request keeps its default.
    return result;
}
