// `meravox --render-spellcheck`: its arguments, and the program reviewing its sample.
#include "TestHome.h"
#include "kit/store/SharedStore.h"
#include "tools/render/RenderCommandLine.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A single optional directory is accepted. A second word, or another switch such as --toggle,
// makes the line invalid.
TEST(RenderSpellcheckCommandLine, ReadsItsArguments)
{
    struct Row {
        QStringList arguments;
        RenderCommandLine::Action action;
        QString directory;
    };
    const Row rows[] = {
        {{"--render-spellcheck"}, RenderCommandLine::Action::spellcheck, {}},
        {{"--render-spellcheck", "/tmp/x"}, RenderCommandLine::Action::spellcheck, "/tmp/x"},
        {{"--render-spellcheck", "/tmp/x", "more"}, RenderCommandLine::Action::invalid, {}},
        {{"--render-spellcheck", "--toggle"}, RenderCommandLine::Action::invalid, {}},
    };
    for (const Row& row : rows) {
        const RenderCommandLine command = RenderCommandLine::parse(QStringList {"meravox"} + row.arguments);
        EXPECT_EQ(command.action, row.action) << row.arguments.join(' ').toStdString();
        // The directory is compared for rejected lines too, so parsing must leave it empty when it
        // fails.
        EXPECT_EQ(command.spellcheckDirectory, row.directory) << row.arguments.join(' ').toStdString();
    }
}

// Runs the spellcheck harness into a folder that does not exist yet. It then checks the review
// lines printed on standard output and the two pictures written there.
TEST(RenderSpellcheck, PrintsTheReviewAndWritesBothPictures)
{
    // Sets the UI language to English so that the menu labels compared below are the English ones.
    SharedStore::setValue(SharedStore::Key::uiLanguage, QStringLiteral("en"));
    QTemporaryDir scratch;
    // Two levels under the scratch folder that do not exist yet, so the harness must create both
    // before it writes its pictures.
    const QString folder = scratch.filePath(QStringLiteral("new/folder"));
    QProcess process;
    process.setProgram(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    process.setArguments({QStringLiteral("--render-spellcheck"), folder});
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();

    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // Keeps the output lines that start with the given prefix. The prefix is used as a regular
    // expression, so it must not contain regex metacharacters.
    const auto linesOf = [&](const QString& kind) { return lines.filter(QRegularExpression(u'^' + kind)); };
    const QStringList marked = linesOf(QStringLiteral("SPELL marked: "));
    EXPECT_GE(marked.size(), 2) << out.toStdString();
    // There must be exactly one menu line. It must end with the separator entry and the two fixed
    // actions.
    ASSERT_EQ(linesOf(QStringLiteral("SPELL menu: ")).size(), 1) << out.toStdString();
    EXPECT_TRUE(linesOf(QStringLiteral("SPELL menu: "))
                    .first()
                    .endsWith(QStringLiteral("— | Keep as written | Type a correction…")));
    const QStringList after = linesOf(QStringLiteral("SPELL after replace: "));
    const QStringList caret = linesOf(QStringLiteral("SPELL caret: "));
    ASSERT_EQ(after.size(), 1);
    ASSERT_EQ(caret.size(), 1);

    // The first marked word gave way to its first proposal, and the caret stands after it.
    const QRegularExpression flagPattern(QStringLiteral("^SPELL marked: (\\S+) at (\\d+)\\+(\\d+) → ([^,]+)"));
    const auto flag = flagPattern.match(marked.first());
    ASSERT_TRUE(flag.hasMatch()) << marked.first().toStdString();
    const QString proposal = flag.captured(4).trimmed();
    const qsizetype location = flag.captured(2).toLongLong();
    const QString text = after.first().mid(QStringLiteral("SPELL after replace: ").size());
    // The proposal must sit at the marked offset in the replaced text, and the caret must stand
    // right after it. With offset 4 and "the", the caret is at 7.
    EXPECT_EQ(text.mid(location, proposal.size()), proposal);
    EXPECT_EQ(caret.first(), QStringLiteral("SPELL caret: %1").arg(location + proposal.size()));

    const QImage before(QDir(folder).filePath(QStringLiteral("mvx-spellcheck-before.png")));
    const QImage afterImage(QDir(folder).filePath(QStringLiteral("mvx-spellcheck-after.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(afterImage.isNull());
    // The before and after pictures must differ, so the replacement is visible in the drawing.
    EXPECT_NE(before, afterImage);
}
