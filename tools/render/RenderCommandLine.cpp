/*
 * Turns the argument list of a render run into one RenderCommandLine. parse finds the first
 * picture switch present, trying them in a fixed order, and hands the list and that switch's index
 * to the matching parser. Each parser reads only the arguments after its switch and fills its own
 * part of the result. At the first argument it does not know, it returns an invalid result with a
 * message. Everything before the switch is ignored.
 */
#include "RenderCommandLine.h"

#include <QRegularExpression>

namespace {

// parse and switches() share these texts, and switches() lists them in the same order that parse
// tries them.
const QString popoverSwitch = QStringLiteral("--render-popover");
const QString impactSwitch = QStringLiteral("--render-impact");
const QString onboardingSwitch = QStringLiteral("--render-onboarding");
const QString spellcheckSwitch = QStringLiteral("--render-spellcheck");
const QString windowSwitch = QStringLiteral("--render-window");
// The only tabs parseWindow accepts; its error message lists them joined by commas.
const QStringList windowTabs = {QStringLiteral("impact"), QStringLiteral("dictate"), QStringLiteral("history"),
    QStringLiteral("settings"), QStringLiteral("account")};

// Only action and errorText are set, so every picture's options keep their defaults.
RenderCommandLine invalid(QString text)
{
    RenderCommandLine result;
    result.action = RenderCommandLine::Action::invalid;
    result.errorText = std::move(text);
    return result;
}

// `--render-popover [PATH] [dark] [sample] [quota=N]`: a picture of the popover.
RenderCommandLine parsePopover(const QStringList& arguments, qsizetype switchIndex)
{
    RenderCommandLine result;
    result.action = RenderCommandLine::Action::popover;
    // The value must be one to twelve digits and nothing else, so "quota=0" passes. "quota=",
    // "quota=-5" and a thirteen-digit number fall through to the quota= error below.
    const QRegularExpression quotaPattern(QStringLiteral("^quota=(\\d{1,12})$"));
    // The checks run in order, so "dark", "sample" and quota= arguments are never taken as the
    // path. A path is accepted only as the very first argument after the switch, and only if it is
    // non-empty and does not start with '-'. Example: "--render-popover out.png dark" gives path
    // out.png and dark, but "--render-popover dark out.png" is invalid because out.png comes
    // second.
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark"))
            result.popover.dark = true;
        else if (argument == QLatin1String("sample"))
            result.popover.sample = true;
        else if (const auto match = quotaPattern.match(argument); match.hasMatch())
            result.popover.quota = match.captured(1).toLongLong();
        else if (argument.startsWith(QLatin1String("quota=")))
            return invalid(QStringLiteral("quota= takes a whole number of seconds: %1").arg(argument));
        else if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.popover.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-popover: %1").arg(argument));
    }
    return result;
}

// `--render-spellcheck [DIR]`: the spelling review of a sample text, as lines and PNGs.
RenderCommandLine parseSpellcheck(const QStringList& arguments, qsizetype switchIndex)
{
    RenderCommandLine result;
    result.action = RenderCommandLine::Action::spellcheck;
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Only one argument is allowed, the folder, directly after the switch. A second argument,
        // or a first one starting with '-', makes the line invalid.
        if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.spellcheckDirectory = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-spellcheck: %1").arg(argument));
    }
    return result;
}

// `--render-onboarding [PATH] [dark] [page=N]`: a picture of one onboarding page.
RenderCommandLine parseOnboarding(const QStringList& arguments, qsizetype switchIndex)
{
    RenderCommandLine result;
    result.action = RenderCommandLine::Action::onboarding;
    // The page must be a single digit from 0 to 4, so "page=5", "page=01" and "page=" all reach
    // the page= error.
    const QRegularExpression pagePattern(QStringLiteral("^page=([0-4])$"));
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark"))
            result.onboarding.dark = true;
        else if (const auto match = pagePattern.match(argument); match.hasMatch())
            result.onboarding.page = match.captured(1).toInt();
        else if (argument.startsWith(QLatin1String("page=")))
            return invalid(QStringLiteral("page= takes a page from 0 to 4: %1").arg(argument));
        else if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.onboarding.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-onboarding: %1").arg(argument));
    }
    return result;
}

// `--render-window TAB [PATH] [dark] [sample]`: a picture of the main window on one tab.
RenderCommandLine parseWindow(const QStringList& arguments, qsizetype switchIndex)
{
    RenderCommandLine result;
    result.action = RenderCommandLine::Action::window;
    // The tab must come right after the switch, so "--render-window dark", or the switch as the
    // last argument, is invalid. Any path then moves one place along, to switchIndex + 2.
    if (switchIndex + 1 >= arguments.size() || !windowTabs.contains(arguments.at(switchIndex + 1)))
        return invalid(QStringLiteral("--render-window needs a tab: %1").arg(windowTabs.join(QStringLiteral(", "))));
    result.window.tab = arguments.at(switchIndex + 1);
    for (qsizetype i = switchIndex + 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("dark"))
            result.window.dark = true;
        else if (argument == QLatin1String("sample"))
            result.window.sample = true;
        else if (i == switchIndex + 2 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.window.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-window: %1").arg(argument));
    }
    return result;
}

// `--render-impact [PATH] [dark]`: a picture of the Impact page over a sample history.
RenderCommandLine parseImpact(const QStringList& arguments, qsizetype switchIndex)
{
    RenderCommandLine result;
    result.action = RenderCommandLine::Action::impact;
    for (qsizetype i = switchIndex + 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // As for the popover, a path counts only in the first place after the switch.
        if (argument == QLatin1String("dark"))
            result.impact.dark = true;
        else if (i == switchIndex + 1 && !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            result.impact.path = argument;
        else
            return invalid(QStringLiteral("Unknown argument for --render-impact: %1").arg(argument));
    }
    return result;
}

} // namespace

const QStringList& RenderCommandLine::switches()
{
    static const QStringList all = {popoverSwitch, impactSwitch, onboardingSwitch, spellcheckSwitch, windowSwitch};
    return all;
}

QString RenderCommandLine::usage()
{
    return QStringLiteral("Usage: meravox-render --render-popover [PATH] [dark] [sample] [quota=N]\n"
                          "       meravox-render --render-onboarding [PATH] [dark] [page=0…4]\n"
                          "       meravox-render --render-window impact|dictate|history|settings|account [PATH] "
                          "[dark] [sample]\n"
                          "       meravox-render --render-impact [PATH] [dark]\n"
                          "       meravox-render --render-spellcheck [DIR]\n");
}

// indexOf gives -1 for an absent switch, and the index > 0 tests also skip position 0, so only a
// switch after the first element counts. Example: "prog --render-popover --render-window history"
// runs the popover parser, which rejects "--render-window" as unknown. "prog --render-window
// history --render-popover" gives a popover with its defaults.
RenderCommandLine RenderCommandLine::parse(const QStringList& arguments)
{
    // A switch wins wherever it stands; the first of the list wins over the others.
    if (const qsizetype index = arguments.indexOf(popoverSwitch); index > 0)
        return parsePopover(arguments, index);
    if (const qsizetype index = arguments.indexOf(impactSwitch); index > 0)
        return parseImpact(arguments, index);
    if (const qsizetype index = arguments.indexOf(onboardingSwitch); index > 0)
        return parseOnboarding(arguments, index);
    if (const qsizetype index = arguments.indexOf(spellcheckSwitch); index > 0)
        return parseSpellcheck(arguments, index);
    if (const qsizetype index = arguments.indexOf(windowSwitch); index > 0)
        return parseWindow(arguments, index);
    // Reached when no switch stands after the first element; the message lists the switches in the
    // order they win.
    return invalid(QStringLiteral("Name a picture: %1").arg(switches().join(QStringLiteral(", "))));
}
