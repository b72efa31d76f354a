#pragma once

#include "app/core/AppState.h"
#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class DictationHUDView;
class OverlayWindowHints;
class HUDHostingView;

// Shows the dictation pill while the session records, transcribes or fails, and hides it a
// moment after it returns to idle. The window is made the first time there is something to
// show, then kept for the life of the controller. Main thread only.
class DictationHUDController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds idleHideDelay {900};
    static constexpr std::chrono::milliseconds errorHideDelay {2500};
    static constexpr std::chrono::milliseconds fadeInDuration {150};
    static constexpr std::chrono::milliseconds fadeOutDuration {200};
    static constexpr int panelWidth = 352;
    static constexpr int panelHeight = 96;
    // The transparent margin around the capsule, which holds its shadow.
    static constexpr int margin = 26;
    // Between the capsule's lower edge and the bottom of the screen's available area.
    static constexpr int bottomGap = 70;

    // `windowHints` (the platform's) outlives the controller.
    // The meter shows the microphone while the pill records.
    DictationHUDController(AppState& appState, OverlayWindowHints& windowHints, VoiceMeterEngine::SampleSource meter,
        QObject* parent = nullptr);
    ~DictationHUDController() override;

    // The window's top-left on a screen with these full and available areas.
    static QPoint panelOrigin(const QRect& screenGeometry, const QRect& availableGeometry);

    // For tests and renderings: the window and the pill once they exist.
    HUDHostingView* panel() const { return m_panel.get(); }
    DictationHUDView* view() const { return m_view; }
    // The delay the pending hide was scheduled with; nothing when no hide is pending.
    std::optional<std::chrono::milliseconds> pendingHideDelay() const;

private:
    void onStatus(const AppState::AppStatus& status);
    void scheduleHide(std::chrono::milliseconds delay);
    void show();
    void hide();
    void createPanel();
    void position();

    AppState& m_appState;
    OverlayWindowHints& m_windowHints;
    VoiceMeterEngine::SampleSource m_meter;
    std::unique_ptr<HUDHostingView> m_panel;
    DictationHUDView* m_view = nullptr;
    QTimer m_hideTimer;
    QPointer<QPropertyAnimation> m_fade;
    bool m_fadingOut = false;
};
