#include "SessionFixture.h"

#include "core/TranscriptDelivery.h"

namespace {

using Item = Clipboard::Snapshot::Item;

const Item imageItem {{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-pixels", 16)},
    {QStringLiteral("application/x-qt-image"), QByteArray("raw-image")}};

struct PasteCase {
    const char* name;
    Item before;
    bool allowed;
    bool expectCopiedOnly;
    Item expectAfter; // empty: the transcript as plain text
    int expectChords;
};

class Paste : public testing::TestWithParam<PasteCase> { };

} // namespace

TEST_P(Paste, TypesAndPutsTheClipboardBack)
{
    const PasteCase& c = GetParam();
    FakePlatform fakes;
    fakes.clipboard->content = c.before;
    fakes.paster->allowed = c.allowed;
    const auto target = FakeWindowTracker::otherApplication(QStringLiteral("gedit"));

    const bool copiedOnly = runTask(TranscriptDelivery::paste(*fakes.platform, QStringLiteral("ሰላም world"), target));

    EXPECT_EQ(copiedOnly, c.expectCopiedOnly);
    EXPECT_EQ(fakes.paster->chordCount, c.expectChords);
    if (c.expectChords > 0) {
        // The keystroke saw the transcript on the clipboard.
        EXPECT_EQ(fakes.paster->pasted, QStringList {QStringLiteral("ሰላም world")});
        EXPECT_EQ(fakes.paster->activations, QList<RunningApplication> {target});
    }
    if (c.expectAfter.isEmpty() && c.expectCopiedOnly)
        EXPECT_EQ(fakes.clipboard->text(), QStringLiteral("ሰላም world"));
    else
        EXPECT_EQ(fakes.clipboard->content, c.expectAfter);
}

INSTANTIATE_TEST_SUITE_P(Delivery, Paste,
    testing::Values(PasteCase {"emptyClipboardStaysEmpty", {}, true, false, {}, 1},
        PasteCase {"imageComesBack", imageItem, true, false, imageItem, 1},
        PasteCase {"textComesBack", {{QStringLiteral("text/plain"), "mine"}}, true, false,
            {{QStringLiteral("text/plain"), "mine"}}, 1},
        PasteCase {"noPermissionLeavesTheTranscript", imageItem, false, true, {}, 0}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST(Delivery, EmptyTextTouchesNothing)
{
    FakePlatform fakes;
    fakes.clipboard->content = imageItem;
    EXPECT_TRUE(runTask(TranscriptDelivery::paste(*fakes.platform, QString(), std::nullopt)));
    EXPECT_EQ(fakes.clipboard->snapshotCount, 0);
    EXPECT_EQ(fakes.clipboard->content, imageItem);
    EXPECT_EQ(fakes.paster->chordCount, 0);
}

TEST(Delivery, ActivationWaitIsBoundedAndTheKeystrokeIsSentAnyway)
{
    struct Case {
        const char* name;
        int activeOnPoll; // 0: never
        bool terminated;
        bool frontmostIsTarget;
        int expectPolls;
        int expectActivations;
    };
    const std::vector<Case> cases {
        {"activeAtOnce", 1, false, false, 1, 1},
        {"activeOnFourthLook", 4, false, false, 4, 1},
        {"neverActive", 0, false, false, 30, 1},
        {"frontmostByProcess", 0, false, true, 1, 1},
        {"terminatedTarget", 1, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        const auto target = FakeWindowTracker::otherApplication(QStringLiteral("kate"), 99);
        fakes.paster->activeOnPoll = c.activeOnPoll;
        fakes.paster->terminated = c.terminated;
        if (c.frontmostIsTarget)
            fakes.windowTracker->frontmost = FakeWindowTracker::otherApplication(QStringLiteral("kate-window"), 99);

        EXPECT_FALSE(runTask(TranscriptDelivery::paste(*fakes.platform, QStringLiteral("text"), target)));

        EXPECT_EQ(fakes.paster->activePolls, c.expectPolls);
        EXPECT_EQ(fakes.paster->activations.size(), c.expectActivations);
        EXPECT_EQ(fakes.paster->chordCount, 1);
    }
}

TEST(Delivery, CopyReplacesEverythingWithTheText)
{
    FakePlatform fakes;
    fakes.clipboard->content = imageItem;
    TranscriptDelivery::copy(*fakes.platform, QStringLiteral("kept"));
    EXPECT_EQ(fakes.clipboard->content, (Item {{QStringLiteral("text/plain"), QByteArray("kept")}}));
    EXPECT_FALSE(fakes.clipboard->transient);
}
