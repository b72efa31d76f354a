// The tray icon and its popover: where the popover opens, when it closes, and the icon that
// follows the session.
#include "TraySession.h"

#include "app/core/FileJobQueue.h"
#include "app/ui/tray/StatusPopover.h"
#include "kit/store/InterfaceLanguage.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRect availableGeometry()
{
    // Tests compare placements against this area, so a popover that is only clamped to the
    // screen's usable part still matches.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The share of the icon's visible pixels drawn in `color`, and how many there are.
std::pair<int, int> pixelsOf(const QIcon& icon, QColor color)
{
    // Drawn at a fixed 32×32 and converted to ARGB32 so pixelColor reads straight alpha; only
    // pixels with alpha 200 or more count, which keeps faint antialiased edges out of both totals.
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    int matching = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 200)
                continue;
            ++painted;
            // A pixel matches when each channel is within 7 of the colour; the comparison's bool
            // adds 0 or 1.
            matching += qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8
                && qAbs(pixel.blue() - color.blue()) < 8;
        }
    return {painted, matching};
}

} // namespace

TEST(StatusPopoverPlacement, BelowTheIconOrAtThePointerAndAlwaysOnScreen)
{
    // Traced with a 340×430 popover: under an icon it is centred on the icon's QRect::center, 800
    // + 11 = 811, so x = 811 − 170 = 641, and its top sits at the icon's bottom edge, 24; at the
    // right edge 1261 − 170 would overrun, so x is pulled back to 1280 − 340 = 940.
    const QRect screen(0, 0, 1280, 800);
    const struct {
        const char* label;
        QRect icon;
        QPoint cursor;
        QRect expected;
    } cases[] = {
        {"under an icon in a top panel", QRect(800, 0, 24, 24), QPoint(5, 5), QRect(641, 24, 340, 430)},
        {"icon at the right edge", QRect(1250, 0, 24, 24), QPoint(5, 5), QRect(940, 24, 340, 430)},
        {"bottom panel: above the icon", QRect(600, 776, 24, 24), QPoint(5, 5), QRect(441, 346, 340, 430)},
        {"no icon geometry: centred on the pointer", QRect(), QPoint(640, 400), QRect(471, 186, 340, 430)},
        {"pointer in a corner", QRect(), QPoint(1275, 795), QRect(940, 370, 340, 430)},
        {"pointer at the top left", QRect(), QPoint(3, 2), QRect(0, 0, 340, 430)},
    };
    // On the pointer, centring follows QRect::moveCenter: 640 − 339/2 = 471 and 400 − 429/2 = 186;
    // the corner and top-left cases clamp to 940, 370 and 0, 0.
    for (const auto& c : cases)
        EXPECT_EQ(StatusPopover::placement(c.icon, c.cursor, screen), c.expected) << c.label;

    // A screen with a panel of its own keeps the popover off the panel.
    const QRect besidePanel(0, 30, 1280, 770);
    // Centred on y 10 the top would be far above 30, so only the clamp to the panel-free area can
    // give 30.
    EXPECT_EQ(StatusPopover::placement(QRect(), QPoint(100, 10), besidePanel).top(), 30);
}

TEST(StatusItem, WithoutATrayThePopoverOpensAtThePointer)
{
    TraySession session;
    StatusItemController& controller = *session.controller;
    // The offscreen platform has no tray, as a desktop without one: the icon exists but has no place.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    // An empty geometry is what sends showPopover to the pointer instead of below an icon.
    EXPECT_TRUE(controller.statusItem().geometry().isEmpty());
    const QRect available = availableGeometry();

    // The pointer is off the screen's centre so that a popover centred on the screen would not
    // pass.
    QCursor::setPos(available.center() + QPoint(30, -20));
    controller.showPopover(true);
    ASSERT_TRUE(controller.isPopoverShown());
    const QRect opened = controller.popover().geometry();
    EXPECT_EQ(opened.size(), QSize(340, 430));
    EXPECT_EQ(opened.center(), available.center() + QPoint(30, -20));

    // Asking again while it is open leaves it where it is.
    QCursor::setPos(available.topLeft() + QPoint(5, 5));
    // A second request must not follow the pointer to the corner; the geometry has to stay
    // identical.
    controller.showPopover(true);
    EXPECT_EQ(controller.popover().geometry(), opened);

    controller.togglePopover();
    EXPECT_FALSE(controller.isPopoverShown());
    // With the pointer two pixels in from the bottom right, centring overruns the screen, so the
    // popover is clamped yet must still cover the pointer.
    QCursor::setPos(available.bottomRight() - QPoint(2, 2));
    controller.togglePopover();
    ASSERT_TRUE(controller.isPopoverShown());
    EXPECT_TRUE(available.contains(controller.popover().geometry()));
    EXPECT_TRUE(controller.popover().geometry().contains(QCursor::pos()));
}

TEST(StatusItem, LosingTheFocusClosesThePopover)
{
    TraySession session;
    StatusItemController& controller = *session.controller;
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();

    controller.showPopover(true);
    // The popover has to be active first; only then does activating another window count as losing
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.popover()));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isPopoverShown(); }, 5000));

    // The click on the icon that took the focus must not open it again at once.
    controller.togglePopover();
    // The first toggle after a focus close is swallowed, so the click that stole the focus cannot
    // reopen it; the second toggle opens it.
    EXPECT_FALSE(controller.isPopoverShown());
    controller.togglePopover();
    EXPECT_TRUE(controller.isPopoverShown());

    // Escape closes it too.
    QTest::keyClick(&controller.popover(), Qt::Key_Escape);
    EXPECT_FALSE(controller.isPopoverShown());
}

TEST(StatusItem, ClosingThePopoverDeclinesAPendingFilePrompt)
{
    TraySession session;
    AppState& state = *session.state;
    std::optional<bool> answer;
    // The coroutine keeps references to the state and the optional, both of which outlive it
    // within this test.
    const auto job = [](AppState& state, std::optional<bool>& answer) -> QCoro::Task<> {
        answer = co_await state.fileJobs().promptContinuation.wait();
    };
    // The continuation is armed before the job awaits it, so the job can suspend instead of
    // resuming at once.
    state.fileJobs().promptContinuation.arm();
    static_cast<SessionPublisher&>(state).setPendingFilePrompt(
        AppState::FilePrompt {QStringLiteral("lecture.flac"), 600, 329});
    // The job runs up to its co_await and suspends there, which is why isWaiting holds right
    // after.
    job(state, answer);
    ASSERT_TRUE(state.fileJobs().promptContinuation.isWaiting());

    // The session asks for the popover, as a file job does for its prompt.
    emit state.fileJobs().popoverRequested();
    ASSERT_TRUE(session.controller->isPopoverShown());
    session.controller->closePopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
    // Closing with a prompt pending resumes the job with false, a declined prompt.
    EXPECT_EQ(answer, false);

    // Without a prompt, closing asks nothing of the session.
    static_cast<SessionPublisher&>(state).setPendingFilePrompt(std::nullopt);
    state.fileJobs().promptContinuation.arm();
    std::optional<bool> later;
    job(state, later);
    session.controller->showPopover(true);
    session.controller->closePopover();
    // The wait gives a wrongly sent answer time to arrive; none must.
    QTest::qWait(100);
    EXPECT_FALSE(later.has_value());
    // Only an explicit answer resumes the second job, here with true.
    state.fileJobs().answerFilePrompt(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }, 2000));
    EXPECT_EQ(later, true);
}

TEST(StatusItem, IconFollowsRecordingAndFileJobs)
{
    TraySession session;
    AppState& state = *session.state;
    StatusItemController& controller = *session.controller;
    QSystemTrayIcon& icon = controller.statusItem();
    // Each state checks three things: the symbol name, the tooltip, and a drawn icon of more than
    // 40 opaque pixels that all carry the palette's WindowText colour.
    const auto expect = [&](const char* symbol, const char* tooltip) {
        EXPECT_EQ(controller.iconSymbol(), QString::fromUtf8(symbol));
        EXPECT_EQ(icon.toolTip(), QString::fromUtf8(tooltip));
        // Monochrome, in the desktop's text colour.
        const auto [painted, matching] = pixelsOf(icon.icon(), QGuiApplication::palette().color(QPalette::WindowText));
        EXPECT_GT(painted, 40) << symbol;
        EXPECT_EQ(matching, painted) << symbol;
    };

    expect("MenuBarIcon", "Meravox");
    state.start(true);
    ASSERT_TRUE(state.isRecording());
    expect("mic.circle.fill", "Meravox — recording");
    // Recording wins over a file job.
    static_cast<SessionPublisher&>(state).setFileJobActive(true);
    EXPECT_TRUE(controller.fileJobActive());
    // With both recording and a file job active, the recording symbol stays.
    expect("mic.circle.fill", "Meravox — recording");
    state.discard();
    ASSERT_FALSE(state.isRecording());
    // Once recording is discarded, the still-active file job takes over the icon.
    expect("waveform.circle", "Meravox — transcribing a file");
    static_cast<SessionPublisher&>(state).setFileJobActive(false);
    expect("MenuBarIcon", "Meravox");

    // A darker or lighter desktop redraws the icon in its own text colour.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::WindowText, QColor(250, 250, 250));
    QApplication::setPalette(palette);
    // What a running application hears when the desktop's theme changes.
    QEvent changed(QEvent::ApplicationPaletteChange);
    // Setting the palette alone is not relied on; the event is sent so that the controller
    // redraws.
    QCoreApplication::sendEvent(qApp, &changed);
    expect("MenuBarIcon", "Meravox");
    // The default palette is restored, and announced the same way, so later tests draw in the
    // usual colour.
    QApplication::setPalette(QPalette());
    QCoreApplication::sendEvent(qApp, &changed);
}

TEST(StatusItem, MenuOffersThePopoverMenuItems)
{
    TraySession session;
    StatusItemController& controller = *session.controller;
    QMenu& menu = controller.menu();
    ASSERT_EQ(controller.statusItem().contextMenu(), &menu);
    // Hidden actions are skipped and separators become "-", giving the menu as a user sees it.
    const auto visibleTexts = [&] {
        QStringList texts;
        for (QAction* action : menu.actions()) {
            if (action->isVisible())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    };
    EXPECT_EQ(visibleTexts(),
        (QStringList {QStringLiteral("Open audio file…"), QStringLiteral("Check for updates…"), QStringLiteral("-"),
            QStringLiteral("Quit Meravox")}));

    int chosen = 0;
    QObject::connect(&controller, &StatusItemController::openAudioFileRequested, [&] { ++chosen; });
    // "Open Meravox…" is still hidden here, and triggering it must not count as opening an audio
    // file.
    controller.openMeravoxAction()->trigger();
    EXPECT_EQ(chosen, 0);
    // Index 1 counts the hidden first action, so it is "Open audio file…".
    menu.actions().at(1)->trigger();
    EXPECT_EQ(chosen, 1);
    int updateChecks = 0;
    QObject::connect(&controller, &StatusItemController::checkForUpdatesRequested, [&] { ++updateChecks; });
    ASSERT_TRUE(controller.checkForUpdatesAction()->isEnabled());
    controller.checkForUpdatesAction()->trigger();
    EXPECT_EQ(updateChecks, 1);

    // Once the program has its main window, the menu opens it.
    controller.setMainWindowAvailable(true);
    EXPECT_EQ(visibleTexts().first(), QStringLiteral("Open Meravox…"));
    int opened = 0;
    QObject::connect(&controller, &StatusItemController::openMeravoxRequested, [&] { ++opened; });
    menu.actions().first()->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(menu.actions().last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Switching the interface language retranslates the existing actions in place; English is
    // restored afterwards for the other tests.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Meravox ክፈት…"));
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("የድምጽ ፋይል ክፈት…"));
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("ውጣ"));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
}
