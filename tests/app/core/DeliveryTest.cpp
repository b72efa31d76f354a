/*
 * Drives TranscriptDelivery::paste and copy against the fake platform and checks three things:
 * what ends up on the clipboard, how many paste chords go out, and which application is activated.
 * paste returns true when the text was only copied: no keystroke was sent and the transcript stays
 * on the clipboard. Otherwise the clipboard content from before must come back. Fields on the
 * fakes set up each scenario: paste permission, the poll on which the target turns active, a
 * terminated target, a chord that cannot be sent, and clipboard refusals. Each task is run to
 * completion with runTask before anything is read.
 */
#include "SessionFixture.h"

#include "app/core/TranscriptDelivery.h"

namespace {

using Item = Clipboard::Snapshot::Item;

// An image held in two formats, so restoring the clipboard has to bring back every format and not
// just text.
const Item imageItem {{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-pixels", 16)},
    {QStringLiteral("application/x-qt-image"), QByteArray("raw-image")}};

struct PasteCase {
    const char* name;
    Item before;
    bool allowed;
    // The expected return value of paste: true when the transcript was only copied.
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

    // The transcript mixes Ethiopic and Latin script, so the clipboard round trip is checked with
    // non-ASCII text.
    const bool copiedOnly = runTask(TranscriptDelivery::paste(*fakes.platform, QStringLiteral("ሰላም world"), target));

    EXPECT_EQ(copiedOnly, c.expectCopiedOnly);
    EXPECT_EQ(fakes.paster->chordCount, c.expectChords);
    if (c.expectChords > 0) {
        // The keystroke saw the transcript on the clipboard.
        EXPECT_EQ(fakes.paster->pasted, QStringList {QStringLiteral("ሰላም world")});
        EXPECT_EQ(fakes.paster->activations, QList<RunningApplication> {target});
    }
    // When no content is expected afterwards and the text was only copied, the transcript must
    // still be there. In every other case the content must equal what was expected, and that
    // includes an empty clipboard staying empty.
    if (c.expectAfter.isEmpty() && c.expectCopiedOnly)
        EXPECT_EQ(fakes.clipboard->text(), QStringLiteral("ሰላም world"));
    else
        EXPECT_EQ(fakes.clipboard->content, c.expectAfter);
}

// Without paste permission no chord is sent, paste reports copied only, and the transcript takes
// the place of the image. The last argument names each instance after its case.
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
    // Empty text with no target returns true. The clipboard is never even snapshotted, and the
    // image stays where it was.
    EXPECT_TRUE(runTask(TranscriptDelivery::paste(*fakes.platform, QString(), std::nullopt)));
    EXPECT_EQ(fakes.clipboard->snapshotCount, 0);
    EXPECT_EQ(fakes.clipboard->content, imageItem);
    EXPECT_EQ(fakes.paster->chordCount, 0);
}

TEST(Delivery, KeystrokeGoesOnlyToTheTargetOtherwiseTheTextStaysOnTheClipboard)
{
    struct Case {
        const char* name;
        int activeOnPoll; // 0: never
        bool terminated;
        bool frontmostIsTarget;
        bool chordSent; // false: the paster found the keyboard elsewhere or no way to make the chord
        int expectPolls;
        int expectActivations;
        bool expectCopiedOnly;
    };
    // neverActive expects 31 polls before paste gives up. activeAfterTheLastSleep shows that a
    // target turning active on the 31st poll still gets the keystroke. When the frontmost window
    // carries the same number 99 as the target, one poll is enough even though its name differs. A
    // terminated target is neither polled nor activated.
    const std::vector<Case> cases {
        {"activeAtOnce", 1, false, false, true, 1, 1, false},
        {"activeOnFourthLook", 4, false, false, true, 4, 1, false},
        // The wait is bounded, and then nothing is typed into whatever is in front.
        {"neverActive", 0, false, false, true, 31, 1, true},
        {"activeAfterTheLastSleep", 31, false, false, true, 31, 1, false},
        {"frontmostByProcess", 0, false, true, true, 1, 1, false},
        {"terminatedTarget", 1, true, false, true, 0, 0, true},
        {"keyboardHeldElsewhere", 1, false, false, false, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        fakes.clipboard->content = imageItem;
        const auto target = FakeWindowTracker::otherApplication(QStringLiteral("kate"), 99);
        fakes.paster->activeOnPoll = c.activeOnPoll;
        fakes.paster->terminated = c.terminated;
        fakes.paster->chordSent = c.chordSent;
        if (c.frontmostIsTarget)
            fakes.windowTracker->frontmost = FakeWindowTracker::otherApplication(QStringLiteral("kate-window"), 99);

        EXPECT_EQ(
            runTask(TranscriptDelivery::paste(*fakes.platform, QStringLiteral("text"), target)), c.expectCopiedOnly);

        EXPECT_EQ(fakes.paster->activePolls, c.expectPolls);
        EXPECT_EQ(fakes.paster->activations.size(), c.expectActivations);
        // A copied-only result sends no chord; anything else sends exactly one.
        EXPECT_EQ(fakes.paster->chordCount, c.expectCopiedOnly ? 0 : 1);
        // Only copied: the transcript stays for the user to paste; typed: the image is back.
        if (c.expectCopiedOnly)
            EXPECT_EQ(fakes.clipboard->text(), QStringLiteral("text"));
        else
            EXPECT_EQ(fakes.clipboard->content, imageItem);
    }
}

TEST(Delivery, AClipboardThatDoesNotTakeTheTranscriptIsNeverPasted)
{
    struct Case {
        const char* name;
        int refusals;
        bool expectCopiedOnly;
    };
    // After one refusal a retry succeeds and the text is typed. With ten refusals the transcript
    // never lands and the keystroke is withheld.
    const Case cases[] = {{"takenOnTheSecondTry", 1, false}, {"neverTaken", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fakes;
        fakes.clipboard->content = imageItem;
        fakes.clipboard->refusals = c.refusals;
        const auto target = FakeWindowTracker::otherApplication(QStringLiteral("kate"), 99);

        EXPECT_EQ(
            runTask(TranscriptDelivery::paste(*fakes.platform, QStringLiteral("text"), target)), c.expectCopiedOnly);
        // The keystroke would have pasted the image the user had copied.
        EXPECT_EQ(fakes.paster->chordCount, c.expectCopiedOnly ? 0 : 1);
        if (!c.expectCopiedOnly) {
            EXPECT_EQ(fakes.paster->pasted, QStringList {QStringLiteral("text")});
        }
    }
}

TEST(Delivery, CopyReplacesEverythingWithTheText)
{
    FakePlatform fakes;
    fakes.clipboard->content = imageItem;
    // copy leaves only plain text in place of the image.
    TranscriptDelivery::copy(*fakes.platform, QStringLiteral("kept"));
    EXPECT_EQ(fakes.clipboard->content, (Item {{QStringLiteral("text/plain"), QByteArray("kept")}}));
    // The copied text is not flagged transient, unlike content meant to be put back.
    EXPECT_FALSE(fakes.clipboard->transient);
}
