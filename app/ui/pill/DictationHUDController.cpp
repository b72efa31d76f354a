#include "app/ui/pill/DictationHUDController.h"

#include "app/platform/OverlayWindowHints.h"
#include "app/ui/pill/DictationHUDView.h"
#include "app/ui/pill/HUDHostingView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int leadingZone = 40;
constexpr int trailingZone = 64;
} // namespace

DictationHUDController::DictationHUDController(
    AppState& appState, OverlayWindowHints& windowHints, VoiceMeterEngine::SampleSource meter, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_windowHints(windowHints)
    , m_meter(std::move(meter))
{
    // A coarse timer may fire a little early; the hide waits at least its delay.
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &DictationHUDController::hide);

    // Each assignment is delivered later on the main thread with the value it had, so a quick
    // recording → transcribing still shows both; a controller gone by then receives nothing.
    auto deliver = [this](AppState::AppStatus status) {
        QMetaObject::invokeMethod(
            this, [this, status] { onStatus(status); }, Qt::QueuedConnection);
    };
    connect(&appState, &AppState::statusChanged, this, [this, deliver] { deliver(m_appState.status()); });
    deliver(appState.status());
}

DictationHUDController::~DictationHUDController() = default;

QPoint DictationHUDController::panelOrigin(const QRect& screenGeometry, const QRect& availableGeometry)
{
    const int midX = screenGeometry.x() + screenGeometry.width() / 2;
    const int availableBottom = availableGeometry.y() + availableGeometry.height();
    return {midX - panelWidth / 2, availableBottom - bottomGap - (panelHeight - margin)};
}

std::optional<std::chrono::milliseconds> DictationHUDController::pendingHideDelay() const
{
    if (!m_hideTimer.isActive())
        return std::nullopt;
    return m_hideTimer.intervalAsDuration();
}

void DictationHUDController::onStatus(const AppState::AppStatus& status)
{
    m_hideTimer.stop();
    switch (status.kind) {
    case AppState::AppStatus::Kind::idle:
        if (m_panel)
            scheduleHide(idleHideDelay);
        break;
    case AppState::AppStatus::Kind::recording:
    case AppState::AppStatus::Kind::transcribing:
        show();
        break;
    case AppState::AppStatus::Kind::error:
        show();
        scheduleHide(errorHideDelay);
        break;
    }
}

void DictationHUDController::scheduleHide(std::chrono::milliseconds delay)
{
    m_hideTimer.start(delay);
}

void DictationHUDController::show()
{
    const bool created = !m_panel;
    if (created)
        createPanel();
    position();
    // A fade-out still running is abandoned here, so its end cannot hide the pill just shown.
    m_fade->stop();
    m_fadingOut = false;
    if (!m_panel->isVisible()) {
        m_windowHints.prepareForMap(*m_panel->windowHandle());
        // Shaped before the map, so the window manager's frame takes the same shape at once. The
        // compositor may have come or gone since the last time.
        m_panel->updateShape();
        m_panel->show();
    }
    m_panel->raise();
    if (created) {
        m_panel->setWindowOpacity(1);
        return;
    }
    m_fade->setDuration(int(fadeInDuration.count()));
    m_fade->setStartValue(m_panel->windowOpacity());
    m_fade->setEndValue(1.0);
    m_fade->start();
}

void DictationHUDController::hide()
{
    if (!m_panel)
        return;
    m_fade->stop();
    m_fadingOut = true;
    m_fade->setDuration(int(fadeOutDuration.count()));
    m_fade->setStartValue(m_panel->windowOpacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void DictationHUDController::createPanel()
{
    m_view = new DictationHUDView(m_appState, m_meter, leadingZone, trailingZone);
    m_panel = std::make_unique<HUDHostingView>(m_view, m_windowHints);
    m_panel->setPillSize({DictationHUDView::pillWidth, DictationHUDView::pillHeight});
    // A tool window that never takes the focus from the application being dictated into. Out of
    // the window manager's hands (override-redirect on X11): window managers stack a focused
    // full-screen window above every "above" window, and the pill must show over a full-screen
    // editor too. Unmanaged, it is on every desktop and in no taskbar by nature.
    m_panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
        | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setWindowTitle(QStringLiteral("Meravox"));
    m_panel->resize(panelWidth, panelHeight);
    m_panel->setWindowOpacity(0);
    m_panel->winId();

    m_fade = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_fadingOut && m_panel) {
            m_fadingOut = false;
            m_panel->hide();
        }
    });
}

void DictationHUDController::position()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    m_panel->move(panelOrigin(screen->geometry(), screen->availableGeometry()));
}
