/*
 * Checks how CommandLine::parse turns an argument list into an action, a request for an already
 * running instance and, for the transcribe command, its files, language and partial switch. Every
 * case puts the program name in front of its arguments and compares fields of the returned value.
 * Any result that is invalid must also carry error text. The help output is checked for its usage
 * line and for the switches it lists.
 */
#include "app/core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, Actions)
{
    struct Case {
        QStringList args;
        CommandLine::Action action;
    };
    // An empty list still means run. Any unknown switch, or a bare word that is neither a command
    // nor a link, is invalid.
    const Case cases[] = {
        {{}, CommandLine::Action::run},
        {{"--help"}, CommandLine::Action::help},
        {{"-h"}, CommandLine::Action::help},
        {{"--version"}, CommandLine::Action::version},
        {{"-v"}, CommandLine::Action::version},
        {{"--no-such-option"}, CommandLine::Action::invalid},
        {{"stray"}, CommandLine::Action::invalid},
    };
    for (const Case& c : cases) {
        // The program name comes first, as in a real argument vector, so each case lists only what
        // follows it.
        const CommandLine parsed = CommandLine::parse(QStringList {"meravox"} + c.args);
        // The streamed argument text names the failing case, since all cases share one test.
        EXPECT_EQ(parsed.action, c.action) << c.args.join(' ').toStdString();
        // Only invalid results must explain themselves; other actions may leave errorText empty.
        if (c.action == CommandLine::Action::invalid) {
            EXPECT_FALSE(parsed.errorText.isEmpty());
        }
    }
}

TEST(CommandLine, HelpNamesTheProgram)
{
    // The help text must open with a usage line that names meravox and must mention --version.
    const QString help = CommandLine::parse({"meravox", "--help"}).helpText;
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: meravox"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
}

TEST(CommandLine, RequestsForTheRunningInstance)
{
    struct Case {
        QStringList args;
        CommandLine::Action action;
        InstanceRequest::Kind kind;
    };
    const Case cases[] = {
        {{}, CommandLine::Action::run, InstanceRequest::Kind::show},
        {{"--toggle"}, CommandLine::Action::run, InstanceRequest::Kind::toggle},
        {{"--quit"}, CommandLine::Action::run, InstanceRequest::Kind::quit},
        {{"meravox://auth-callback#access_token=x"}, CommandLine::Action::run, InstanceRequest::Kind::openUrl},
        {{"https://example.com/"}, CommandLine::Action::invalid, InstanceRequest::Kind::show},
        {{"--toggle", "--quit"}, CommandLine::Action::invalid, InstanceRequest::Kind::show},
        {{"--quit", "meravox://auth-callback"}, CommandLine::Action::invalid, InstanceRequest::Kind::show},
        {{"meravox://a", "meravox://b"}, CommandLine::Action::invalid, InstanceRequest::Kind::show},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = CommandLine::parse(QStringList {"meravox"} + c.args);
        EXPECT_EQ(parsed.action, c.action) << c.args.join(' ').toStdString();
        EXPECT_EQ(parsed.request.kind, c.kind) << c.args.join(' ').toStdString();
    }
    // The link is passed on whole, so the running instance gets the query part unchanged.
    EXPECT_EQ(CommandLine::parse({"meravox", "meravox://auth-callback?code=1"}).request.url,
        QUrl(QStringLiteral("meravox://auth-callback?code=1")));
}

TEST(CommandLine, TranscribeTakesFilesALanguageAndThePartialSwitch)
{
    struct Case {
        QStringList args;
        CommandLine::Action action;
        QStringList files;
        QString language;
        bool allowPartial;
    };
    // Files keep their order. --language works in the spaced form and the = form, and
    // --allow-partial may come before the files. With no file the command is invalid, and so is
    // --language fr, while en and am-en pass. A tray switch such as --toggle after the command is
    // invalid unless it follows --.
    const Case cases[] = {
        {{"transcribe", "a.ogg"}, CommandLine::Action::transcribe, {"a.ogg"}, {}, false},
        {{"transcribe", "a.ogg", "b.m4a", "--language", "en"}, CommandLine::Action::transcribe, {"a.ogg", "b.m4a"},
            "en", false},
        {{"transcribe", "--allow-partial", "--language=am-en", "x.mp3"}, CommandLine::Action::transcribe, {"x.mp3"},
            "am-en", true},
        // A file named like a switch of the tray application is still a file.
        {{"transcribe", "--", "--toggle"}, CommandLine::Action::transcribe, {"--toggle"}, {}, false},
        {{"transcribe", "--help"}, CommandLine::Action::help, {}, {}, false},
        {{"transcribe"}, CommandLine::Action::invalid, {}, {}, false},
        {{"transcribe", "--language", "fr", "a.ogg"}, CommandLine::Action::invalid, {}, {}, false},
        {{"transcribe", "--toggle", "a.ogg"}, CommandLine::Action::invalid, {}, {}, false},
        // Only as the first argument is it the command.
        {{"a.ogg", "transcribe"}, CommandLine::Action::invalid, {}, {}, false},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = CommandLine::parse(QStringList {"meravox"} + c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(parsed.action, c.action);
        // Files, language and the partial switch mean something only for transcribe, so other
        // actions are not checked for them.
        if (c.action == CommandLine::Action::transcribe) {
            EXPECT_EQ(parsed.files, c.files);
            EXPECT_EQ(parsed.language, c.language);
            EXPECT_EQ(parsed.allowPartial, c.allowPartial);
        }
        if (c.action == CommandLine::Action::invalid) {
            EXPECT_FALSE(parsed.errorText.isEmpty());
        }
    }
    // --help after the command word gives the transcribe usage, which lists --allow-partial.
    const QString help = CommandLine::parse({"meravox", "transcribe", "--help"}).helpText;
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: meravox transcribe"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--allow-partial")));
}
