// The microphone card over a real sound server: a private PulseAudio daemon that starts with no
// source at all, then gets a virtual one.
#include "OnboardingFixture.h"

#include "ExternalTool.h"
#include "PulseServer.h"

#include "app/audio/QtCaptureEngine.h"
#include "app/ui/onboarding/PermissionCard.h"
#include "app/ui/onboarding/TypingPage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class MicrophoneCardPulse : public OnboardingTest {
protected:
    void SetUp() override
    {
        const QString failure = server.start();
        REQUIRE_TEST_TOOLS(
            failure.isEmpty() ? QString() : QStringLiteral("no sound server could be started: ") + failure);
        OnboardingTest::SetUp();
    }

    OnboardingDesktop realMicrophone()
    {
        OnboardingDesktop d = desktop();
        d.microphonePresent = [] { return !QtCaptureEngine::defaultInput().isNull(); };
        return d;
    }

    PulseServer server;
};

TEST_F(MicrophoneCardPulse, HeldOnceTheSoundServerHasAnInput)
{
    OnboardingView view(realMicrophone());
    view.show();
    view.setPage(OnboardingPage::typing);
    auto* page = static_cast<TypingPage*>(view.pageView(OnboardingPage::typing));
    auto* card = part<PermissionCard>(*page, "microphone");
    auto* note = part<QLabel>(*page, "microphoneNote");
    page->poll();
    EXPECT_FALSE(page->microphoneHeld());
    EXPECT_TRUE(card->actionButton()->isVisibleTo(&view));
    EXPECT_TRUE(note->isVisibleTo(&view));
    EXPECT_EQ(note->text(),
        QStringLiteral("No microphone was found. Connect one or choose it in your system's Sound settings."));
    EXPECT_FALSE(part<QPushButton>(view, "next")->isEnabled());

    bool ok = false;
    server.pactl(
        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=room")}, &ok);
    ASSERT_TRUE(ok);
    server.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                     QStringLiteral("source_name=mic"), QStringLiteral("master=room.monitor")},
        &ok);
    ASSERT_TRUE(ok);
    server.pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}, &ok);
    ASSERT_TRUE(ok);

    // The one-second poll sees the new input (typing is held already) and moves on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.page() == OnboardingPage::shortcut; }, 15000));
    EXPECT_TRUE(page->microphoneHeld());
    // The typing page is behind the last one now: read the card's own state.
    EXPECT_TRUE(note->isHidden());
    EXPECT_FALSE(card->checkMark()->isHidden());
}
