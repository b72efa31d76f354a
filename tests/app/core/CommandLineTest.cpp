#include "core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, Actions)
{
    struct Case {
        QStringList args;
        CommandLine::Action action;
    };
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
        const CommandLine parsed = CommandLine::parse(QStringList {"meravox"} + c.args);
        EXPECT_EQ(parsed.action, c.action) << c.args.join(' ').toStdString();
        if (c.action == CommandLine::Action::invalid) {
            EXPECT_FALSE(parsed.errorText.isEmpty());
        }
    }
}

TEST(CommandLine, HelpNamesTheProgram)
{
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
    EXPECT_EQ(CommandLine::parse({"meravox", "meravox://auth-callback?code=1"}).request.url,
        QUrl(QStringLiteral("meravox://auth-callback?code=1")));
}
