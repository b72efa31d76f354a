#include "app/core/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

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
    result.helpText.replace(QRegularExpression(QStringLiteral("^Usage: \\S+( \\[options\\])?")),
        QStringLiteral("Usage: meravox transcribe [options]"));
    QStringList withoutCommand = arguments;
    withoutCommand.removeAt(1);
    if (!parser.parse(withoutCommand)) {
        result.action = CommandLine::Action::invalid;
        result.errorText = parser.errorText();
        return result;
    }
    if (parser.isSet(helpOption)) {
        result.action = CommandLine::Action::help;
        return result;
    }
    result.files = parser.positionalArguments();
    result.allowPartial = parser.isSet(partialOption);
    if (parser.isSet(languageOption)) {
        result.language = parser.value(languageOption);
        if (result.language != QLatin1String("am") && result.language != QLatin1String("am-en")
            && result.language != QLatin1String("en")) {
            result.action = CommandLine::Action::invalid;
            result.errorText = QStringLiteral("Unknown language \"%1\": use am, am-en or en.").arg(result.language);
            return result;
        }
    }
    if (result.files.isEmpty()) {
        result.action = CommandLine::Action::invalid;
        result.errorText = QStringLiteral("Name at least one audio file to transcribe.");
        return result;
    }
    result.action = CommandLine::Action::transcribe;
    return result;
}

const QString renderPopoverSwitch = QStringLiteral("--render-popover");

// `meravox --render-popover [PATH] [dark] [sample] [quota=N]`: a picture of the popover.
CommandLine parseRenderPopover(const QStringList& arguments, qsizetype switchIndex)
{
    CommandLine result;
    result.action = CommandLine::Action::renderPopover;
    const QRegularExpression quotaPattern(QStringLiteral("^quota=(\\d{1,12})$"));
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark")) {
            result.renderPopover.dark = true;
        } else if (argument == QLatin1String("sample")) {
            result.renderPopover.sample = true;
        } else if (const auto match = quotaPattern.match(argument); match.hasMatch()) {
            result.renderPopover.quota = match.captured(1).toLongLong();
        } else if (argument.startsWith(QLatin1String("quota="))) {
            result.action = CommandLine::Action::invalid;
            result.errorText = QStringLiteral("quota= takes a whole number of seconds: %1").arg(argument);
            return result;
        } else if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-'))) {
            result.renderPopover.path = argument;
        } else {
            result.action = CommandLine::Action::invalid;
            result.errorText = QStringLiteral("Unknown argument for --render-popover: %1").arg(argument);
            return result;
        }
    }
    return result;
}

const QString renderSpellcheckSwitch = QStringLiteral("--render-spellcheck");
const QString renderWindowSwitch = QStringLiteral("--render-window");
const QStringList windowTabs = {QStringLiteral("impact"), QStringLiteral("dictate"), QStringLiteral("history"),
    QStringLiteral("settings"), QStringLiteral("account")};

CommandLine invalid(QString text)
{
    CommandLine result;
    result.action = CommandLine::Action::invalid;
    result.errorText = std::move(text);
    return result;
}

// `meravox --render-spellcheck [DIR]`: the spelling review of a sample text, as lines and PNGs.
CommandLine parseRenderSpellcheck(const QStringList& arguments, qsizetype switchIndex)
{
    CommandLine result;
    result.action = CommandLine::Action::renderSpellcheck;
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.renderSpellcheckDirectory = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-spellcheck: %1").arg(argument));
    }
    return result;
}

const QString renderOnboardingSwitch = QStringLiteral("--render-onboarding");
const QString authProbeSwitch = QStringLiteral("--auth-probe");

// `meravox --render-onboarding [PATH] [dark] [page=N]`: a picture of one onboarding page.
CommandLine parseRenderOnboarding(const QStringList& arguments, qsizetype switchIndex)
{
    CommandLine result;
    result.action = CommandLine::Action::renderOnboarding;
    const QRegularExpression pagePattern(QStringLiteral("^page=([0-4])$"));
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark"))
            result.renderOnboarding.dark = true;
        else if (const auto match = pagePattern.match(argument); match.hasMatch())
            result.renderOnboarding.page = match.captured(1).toInt();
        else if (argument.startsWith(QLatin1String("page=")))
            return invalid(QStringLiteral("page= takes a page from 0 to 4: %1").arg(argument));
        else if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.renderOnboarding.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-onboarding: %1").arg(argument));
    }
    return result;
}

// `meravox --render-window TAB [PATH] [dark] [sample]`: a picture of the main window on one tab.
CommandLine parseRenderWindow(const QStringList& arguments, qsizetype switchIndex)
{
    CommandLine result;
    result.action = CommandLine::Action::renderWindow;
    if (switchIndex + 1 >= arguments.size() || !windowTabs.contains(arguments.at(switchIndex + 1)))
        return invalid(QStringLiteral("--render-window needs a tab: %1").arg(windowTabs.join(QStringLiteral(", "))));
    result.renderWindow.tab = arguments.at(switchIndex + 1);
    for (qsizetype i = switchIndex + 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark"))
            result.renderWindow.dark = true;
        else if (argument == QLatin1String("sample"))
            result.renderWindow.sample = true;
        else if (i == switchIndex + 2 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.renderWindow.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-window: %1").arg(argument));
    }
    return result;
}

const QString renderImpactSwitch = QStringLiteral("--render-impact");

// `meravox --render-impact [PATH] [dark]`: a picture of the Impact page over a sample history.
CommandLine parseRenderImpact(const QStringList& arguments, qsizetype switchIndex)
{
    CommandLine result;
    result.action = CommandLine::Action::renderImpact;
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark"))
            result.renderImpact.dark = true;
        else if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.renderImpact.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-impact: %1").arg(argument));
    }
    return result;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    if (arguments.size() > 1 && arguments.at(1) == transcribeCommand)
        return parseTranscribe(arguments);
    // Harness switches win wherever they stand.
    if (const qsizetype index = arguments.indexOf(renderPopoverSwitch); index > 0)
        return parseRenderPopover(arguments, index);
    if (const qsizetype index = arguments.indexOf(renderImpactSwitch); index > 0)
        return parseRenderImpact(arguments, index);
    if (const qsizetype index = arguments.indexOf(renderOnboardingSwitch); index > 0)
        return parseRenderOnboarding(arguments, index);
    if (const qsizetype index = arguments.indexOf(renderSpellcheckSwitch); index > 0)
        return parseRenderSpellcheck(arguments, index);
    if (const qsizetype index = arguments.indexOf(renderWindowSwitch); index > 0)
        return parseRenderWindow(arguments, index);
    if (const qsizetype index = arguments.indexOf(authProbeSwitch); index > 0) {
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
    return result;
}
