// The dictation pill on Qt's offscreen platform: its texts, its clock, where it goes and when it
// shows and hides.
#include "PillFixture.h"
#include "app/ui/pill/DictationHUDController.h"
#include "app/ui/pill/DictationHUDView.h"
#include "app/ui/pill/HUDButton.h"
#include "app/ui/pill/HUDHostingView.h"
#include "app/ui/pill/RecordingDot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using Delivery = AppState::Delivery;
using Reason = RecordingCeiling::Reason;
using Status = AppState::AppStatus;

// statusLine is checked against every delivery, with and without each ceiling, once per interface
// language; the language is switched before each pass because the text is read at call time.
TEST(PillStatusLine, EveryDeliveryAndCeilingInBothLanguages)
{
    struct Case {
        Delivery delivery;
        QString transcript;
        std::optional<Reason> ceiling;
        QString english;
        QString amharic;
    };
    // One word still reads "1 words"; a ceiling replaces the count with the ceiling's name and a
    // short delivery tail.
    const Case cases[] = {
        {Delivery::pasted, QStringLiteral("one two\nthree"), {}, QStringLiteral("Pasted · 3 words"),
            QStringLiteral("ገብቷል · 3 ቃላት")},
        {Delivery::pasted, QStringLiteral("one"), {}, QStringLiteral("Pasted · 1 words"),
            QStringLiteral("ገብቷል · 1 ቃላት")},
        {Delivery::copiedOnly, QStringLiteral("one two"), {}, QStringLiteral("Copied — press Ctrl+V"),
            QStringLiteral("ተቀድቷል — Ctrl+V ይጫኑ")},
        {Delivery::none, QStringLiteral("a b"), {}, QStringLiteral("Ready · 2 words"), QStringLiteral("ዝግጁ · 2 ቃላት")},
        {Delivery::shownInWindow, QStringLiteral("a b"), {}, QStringLiteral("Ready · 2 words"),
            QStringLiteral("ዝግጁ · 2 ቃላት")},
        {Delivery::copiedFromFile, QStringLiteral("ሰላም ነው አሁን ደግሞ"), {}, QStringLiteral("Copied · 4 words"),
            QStringLiteral("ተቀድቷል · 4 ቃላት")},
        // An empty transcript is "Done", whatever the delivery or the ceiling.
        {Delivery::copiedOnly, QString(), {}, QStringLiteral("Done"), QStringLiteral("ተጠናቋል")},
        {Delivery::pasted, QStringLiteral(" \n\u2028 "), Reason::maxLength, QStringLiteral("Done"),
            QStringLiteral("ተጠናቋል")},
        {Delivery::pasted, QStringLiteral("a"), Reason::maxLength, QStringLiteral("15 min max · pasted"),
            QStringLiteral("የ15 ደቂቃ ገደብ · ገብቷል")},
        {Delivery::copiedOnly, QStringLiteral("a"), Reason::maxLength, QStringLiteral("15 min max · press Ctrl+V"),
            QStringLiteral("የ15 ደቂቃ ገደብ · Ctrl+V ይጫኑ")},
        {Delivery::pasted, QStringLiteral("a b"), Reason::dailyBalance, QStringLiteral("Daily limit · pasted"),
            QStringLiteral("የዛሬ ገደብ · ገብቷል")},
        {Delivery::none, QStringLiteral("a b"), Reason::dailyBalance, QStringLiteral("Daily limit · ready"),
            QStringLiteral("የዛሬ ገደብ · ዝግጁ")},
        {Delivery::shownInWindow, QStringLiteral("a"), Reason::dailyBalance, QStringLiteral("Daily limit · ready"),
            QStringLiteral("የዛሬ ገደብ · ዝግጁ")},
        {Delivery::copiedFromFile, QStringLiteral("a"), Reason::dailyBalance, QStringLiteral("Daily limit · copied"),
            QStringLiteral("የዛሬ ገደብ · ተቀድቷል")},
    };
    for (const bool amharic : {false, true}) {
        InterfaceLanguage::instance().setLanguage(amharic ? QStringLiteral("am") : QStringLiteral("en"));
        for (const Case& c : cases) {
            EXPECT_EQ(DictationHUDView::statusLine(c.delivery, c.transcript, c.ceiling).toStdString(),
                (amharic ? c.amharic : c.english).toStdString())
                << "transcript \"" << c.transcript.toStdString() << "\"";
        }
    }
}

// Only spaces and line breaks split words: a tab and a no-break space do not, and a run of
// separators counts once.
TEST(PillStatusLine, WordsAreSeparatedBySpacesAndLineBreaksOnly)
{
    const struct {
        QString text;
        int words;
    } cases[] = {
        {QStringLiteral("one two\nthree"), 3},
        {QStringLiteral("one\ttwo"), 1},
        {QStringLiteral("a\rb\u000Bc\u000Cd\u0085e\u2028f\u2029g"), 7},
        {QStringLiteral("  a  \n\n b "), 2},
        {QStringLiteral("a\u00A0b"), 1},
        {QString(), 0},
        {QStringLiteral("\n \u2029"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationHUDView::wordCount(c.text), c.words) << c.text.toStdString();
}

TEST(PillClock, MinutesAndSecondsSinceTheStart)
{
    // A fixed now, so start times are exact offsets from it.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    const struct {
        std::optional<qint64> startedMsAgo;
        const char* text;
    } cases[] = {
        {400, "0:00"},
        {59'999, "0:59"},
        {75'000, "1:15"},
        {600'000, "10:00"},
        {3'605'000, "60:05"},
        {std::nullopt, "0:00"},
        {-5'000, "0:00"},
    };
    for (const auto& c : cases) {
        // A positive offset puts the start that many milliseconds before now; -5000 puts it after.
        const std::optional<QDateTime> start
            = c.startedMsAgo ? std::optional(now.addMSecs(-*c.startedMsAgo)) : std::nullopt;
        EXPECT_EQ(DictationHUDView::elapsedText(start, now).toStdString(), c.text);
    }
}

TEST(PillPlacement, BottomCentreOfTheScreenAboveItsAvailableArea)
{
    const struct {
        QRect screen;
        QRect available;
        QPoint origin;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), QPoint(784, 900)},
        // A second screen to the right, with a panel at its top: only the bottom matters.
        {QRect(1920, 0, 1280, 1024), QRect(1920, 28, 1280, 996), QPoint(2384, 884)},
        // A side panel narrows the available area, not the centre.
        {QRect(0, 0, 1280, 800), QRect(64, 0, 1216, 800), QPoint(464, 660)},
    };
    for (const auto& c : cases) {
        const QPoint origin = DictationHUDController::panelOrigin(c.screen, c.available);
        EXPECT_EQ(origin, c.origin);
        // The capsule's lower edge sits 70 above the available bottom.
        EXPECT_EQ(origin.y() + 26 + 44, c.available.y() + c.available.height() - 70);
    }
}

TEST(PillDot, BreathesUnlessMotionIsReduced)
{
    // A reduced dot still reports breathing(); only its opacity stays put.
    for (const bool reduce : {false, true}) {
        RecordingDot dot;
        dot.setReduceMotion(reduce);
        dot.show();
        EXPECT_TRUE(dot.breathing());
        qreal lowest = 1;
        // Sampled over more than one breath.
        const bool stopped = QTest::qWaitFor(
            [&] {
                lowest = std::min(lowest, dot.dotOpacity());
                return false;
            },
            reduce ? 1000 : 3000);
        ASSERT_FALSE(stopped);
        if (reduce) {
            EXPECT_EQ(lowest, 1.0);
        } else {
            // Not reduced, the opacity must dip below 0.6 but never below dimOpacity.
            EXPECT_LT(lowest, 0.6);
            EXPECT_GE(lowest, RecordingDot::dimOpacity - 1e-6);
        }
    }
}

TEST(PillButton, OnlyTheCircleTakesClicks)
{
    HUDButton button(QStringLiteral("stop.fill"), true);
    int clicks = 0;
    QObject::connect(&button, &HUDButton::clicked, [&] { ++clicks; });
    button.show();
    const struct {
        QPoint at;
        int clicks;
    } cases[] = {{{12, 12}, 1}, {{2, 12}, 1}, {{1, 1}, 0}, {{22, 22}, 0}, {{21, 3}, 0}};
    for (const auto& c : cases) {
        clicks = 0;
        QTest::mouseClick(&button, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(clicks, c.clicks) << c.at.x() << "," << c.at.y();
    }
}

// Builds the controller over the session's state, its overlay hints and the recorder's meter
// source; panel() stays null until the first show.
class PillController : public testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_unique<DictationHUDController>(
            *session.state, *session.platform->overlayWindowHints, session.state->recorder().meterSource());
    }

    void set(Status status)
    {
        static_cast<SessionPublisher&>(*session.state).setStatus(std::move(status));
        // Status values reach the controller through the event queue.
        QCoreApplication::sendPostedEvents();
    }
    // False while no panel exists, so it is safe before the first show.
    bool shown() const { return controller->panel() != nullptr && controller->panel()->isVisible(); }

    PillSession session;
    std::unique_ptr<DictationHUDController> controller;
};

// Idle before anything was shown creates no panel and schedules no hide.
TEST_F(PillController, IdleBeforeAnyShowCreatesNoWindow)
{
    QTest::qWait(50);
    set(Status::idle());
    QTest::qWait(200);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_FALSE(controller->pendingHideDelay());
}

TEST_F(PillController, StaysThroughADictationThenHidesAfterIdle)
{
    set(Status::recording());
    ASSERT_TRUE(shown());
    // The first show is instant.
    EXPECT_EQ(controller->panel()->windowOpacity(), 1.0);
    EXPECT_EQ(controller->panel()->size(), QSize(352, 96));
    EXPECT_EQ(controller->panel()->pillRect(), QRect(26, 26, 300, 44));
    EXPECT_TRUE(controller->view()->stopButton()->isVisible());
    set(Status::transcribing());
    EXPECT_TRUE(shown());
    EXPECT_EQ(controller->view()->middleText(), QStringLiteral("Transcribing…"));
    EXPECT_FALSE(controller->view()->stopButton()->isVisible());

    static_cast<SessionPublisher&>(*session.state).setLastTranscript(QStringLiteral("selam new"));
    QElapsedTimer sinceIdle;
    sinceIdle.start();
    set(Status::idle());
    static_cast<SessionPublisher&>(*session.state).setLastDelivery(Delivery::pasted);
    EXPECT_TRUE(shown());
    // Idle schedules a 900 ms hide instead of hiding at once.
    EXPECT_EQ(controller->pendingHideDelay(), 900ms);
    // The idle look follows the delivery, which is known only after the status turned idle.
    EXPECT_EQ(controller->view()->middleText(), QStringLiteral("Pasted · 2 words"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 5000));
    // 0.9 s of status line, then a 0.2 s fade.
    EXPECT_GE(sinceIdle.elapsed(), 1050);
    EXPECT_EQ(controller->panel()->windowOpacity(), 0.0);
    EXPECT_FALSE(controller->pendingHideDelay());
}

TEST_F(PillController, HintedBeforeEveryMapAndShapedToTheCapsule)
{
    FakeOverlayWindowHints& hints = *session.fakes.overlayWindowHints;
    set(Status::recording());
    ASSERT_TRUE(shown());
    // The hints are prepared once per map.
    EXPECT_EQ(hints.preparedMaps, 1);
    ASSERT_FALSE(hints.shapes.empty());
    // The input shape is in device pixels, so the capsule's centre is scaled by the panel's pixel
    // ratio before the lookup.
    const QRegion capsule = hints.shapes.back().input;
    // Only the capsule takes the pointer: its middle does, the shadow margin's corner does not.
    EXPECT_TRUE(capsule.contains(controller->panel()->pillRect().center() * controller->panel()->devicePixelRatioF()));
    EXPECT_FALSE(capsule.contains(QPoint(2, 2)));
    EXPECT_FALSE(hints.shapes.back().bounding) << "a compositor draws the shadow margin";
    EXPECT_FALSE(controller->panel()->cutToCapsule());

    // Without a compositor the next map also cuts the drawn window to the capsule.
    hints.composited = false;
    set(Status::idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 5000));
    set(Status::recording());
    ASSERT_TRUE(shown());
    EXPECT_EQ(hints.preparedMaps, 2);
    // No hint preparation happens while the window is mapped.
    EXPECT_EQ(hints.preparedWhileMapped, 0);
    // Without a compositor the bounding shape equals the input shape.
    EXPECT_EQ(hints.shapes.back().bounding, std::optional(hints.shapes.back().input));
    EXPECT_TRUE(controller->panel()->cutToCapsule());
}

TEST_F(PillController, RecordingSoonAfterIdleCancelsTheHide)
{
    set(Status::recording());
    set(Status::idle());
    ASSERT_EQ(controller->pendingHideDelay(), 900ms);
    // 300 ms into the 900 ms delay, recording cancels the hide; waiting 1500 ms afterwards shows
    // no late hide or fade.
    QTest::qWait(300);
    set(Status::recording());
    EXPECT_FALSE(controller->pendingHideDelay());
    QTest::qWait(1500);
    EXPECT_TRUE(shown());
    EXPECT_EQ(controller->panel()->windowOpacity(), 1.0);
}

TEST_F(PillController, IdleAfterAnErrorReschedulesTheHide)
{
    set(Status::error(QStringLiteral("No audio captured. Try again.")));
    ASSERT_TRUE(shown());
    // An error keeps its text for 2500 ms; idle then replaces that with the usual 900 ms.
    EXPECT_EQ(controller->pendingHideDelay(), 2500ms);
    EXPECT_EQ(controller->view()->middleText(), QStringLiteral("No audio captured. Try again."));
    QTest::qWait(1000);
    EXPECT_TRUE(shown());
    QElapsedTimer sinceIdle;
    sinceIdle.start();
    set(Status::idle());
    EXPECT_EQ(controller->pendingHideDelay(), 900ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 5000));
    EXPECT_GE(sinceIdle.elapsed(), 1050);
}

TEST_F(PillController, AShowDuringTheFadeOutIsNotUndoneByIt)
{
    set(Status::recording());
    set(Status::idle());
    // Caught while fading out (or, on a slow machine, just after).
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->panel()->windowOpacity() < 1.0; }, 5000));
    set(Status::transcribing());
    // 600 ms outlasts the fade, so a finishing fade must not hide or dim the panel shown again.
    QTest::qWait(600);
    EXPECT_TRUE(shown());
    EXPECT_EQ(controller->panel()->windowOpacity(), 1.0);
}

TEST_F(PillController, LaterShowsFadeIn)
{
    set(Status::error(QStringLiteral("Refused")));
    set(Status::idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 5000));
    set(Status::transcribing());
    ASSERT_TRUE(shown());
    // After a hide, a new show starts below full opacity and rises to 1.
    EXPECT_LT(controller->panel()->windowOpacity(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->panel()->windowOpacity() == 1.0; }, 5000));
}

TEST_F(PillController, SaysWhenAFileJobWaitsForAnAnswer)
{
    // The prompt is set before the status, so the transcribing look shows the waiting text.
    static_cast<SessionPublisher&>(*session.state)
        .setPendingFilePrompt(AppState::FilePrompt {QStringLiteral("talk.m4a"), 600, 300});
    set(Status::transcribing());
    EXPECT_EQ(controller->view()->middleText(), QStringLiteral("Waiting for your answer…"));
    // A language change relabels the middle text and the button tooltips without a new status.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(controller->view()->middleText(), QStringLiteral("መልስዎን በመጠበቅ ላይ…"));
    EXPECT_EQ(controller->view()->stopButton()->toolTip(), QStringLiteral("አቁም"));
    EXPECT_EQ(controller->view()->discardButton()->toolTip(), QStringLiteral("ሰርዝ"));
    // Clearing the prompt returns the middle text to the Amharic transcribing text.
    static_cast<SessionPublisher&>(*session.state).setPendingFilePrompt(std::nullopt);
    EXPECT_EQ(controller->view()->middleText(), QStringLiteral("በመተርጎም ላይ…"));
}
