#include "app/ui/tray/StatusItemController.h"

#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/ui/Symbol.h"
#include "app/ui/drop/AudioDropHandler.h"
#include "app/ui/drop/AudioDropHostingView.h"
#include "app/ui/tray/StatusPopover.h"
#include "kit/log/Log.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QPalette>
#include <QSystemTrayIcon>

namespace {

// Shorter than any deliberate second click, longer than a focus change takes to arrive.
constexpr qint64 clickAfterFocusLossMs = 400;

} // namespace

StatusItemController::StatusItemController(AppState& appState, QWidget* popoverContent, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_popover(std::make_unique<StatusPopover>(popoverContent))
    , m_menu(std::make_unique<QMenu>())
    , m_statusItem(new QSystemTrayIcon(this))
{
    wireDrops();
    buildMenu();
    m_statusItem->setContextMenu(m_menu.get());
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePopover();
    });
    connect(m_popover.get(), &StatusPopover::closed, this, &StatusItemController::popoverClosed);
    connect(m_popover.get(), &StatusPopover::closedByDeactivation, this, [this] { m_closedByDeactivation.start(); });
    connect(&m_appState, &AppState::isRecordingChanged, this, &StatusItemController::refreshIcon);
    // The icon is drawn in the desktop's text colour: follow a change of theme. Only the
    // application hears of it for sure (a popover never shown has no window to be told).
    qApp->installEventFilter(this);
    refreshIcon();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_statusItem->show();
    } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Shown without a tray, the icon docks by itself as soon as an X11 tray host starts.
        qCInfo(lcMeravox) << "no system tray yet; the icon appears when one starts";
        m_statusItem->show();
    } else {
        qCInfo(lcMeravox) << "no system tray; later launches of meravox open the popover";
    }
}

StatusItemController::~StatusItemController()
{
    qApp->removeEventFilter(this);
    m_statusItem->hide();
}

void StatusItemController::wireDrops()
{
    AudioDropHandler& drop = m_popover->host().drop();
    QPointer<FileJobQueue> fileJobs(&m_appState.fileJobs());
    drop.name = QStringLiteral("popover");
    drop.canAccept = [fileJobs] { return fileJobs && fileJobs->acceptsFiles(); };
    connect(&drop, &AudioDropHandler::targeted, this, [fileJobs](bool targeted) {
        if (fileJobs)
            fileJobs->setFileDropTargeted(targeted ? std::optional(AppState::FileDropSource::menuBar) : std::nullopt);
    });
    connect(&drop, &AudioDropHandler::filesDropped, this, &StatusItemController::filesDropped);
    connect(&drop, &AudioDropHandler::promiseFailed, this, &StatusItemController::promiseFailed);
}

void StatusItemController::buildMenu()
{
    m_openMeravox = m_menu->addAction(QString(), this, &StatusItemController::openMeravoxRequested);
    m_openMeravox->setVisible(false);
    m_openAudioFile = m_menu->addAction(QString(), this, &StatusItemController::openAudioFileRequested);
    m_checkForUpdates = m_menu->addAction(QString(), this, &StatusItemController::checkForUpdatesRequested);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString(), qApp, &QCoreApplication::quit);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        m_openAudioFile->setEnabled(
            isSignalConnected(QMetaMethod::fromSignal(&StatusItemController::openAudioFileRequested)));
    });
    relabelMenu();
}

void StatusItemController::setMainWindowAvailable(bool available)
{
    m_openMeravox->setVisible(available);
}

void StatusItemController::relabelMenu()
{
    m_openMeravox->setText(tr("Open Meravox…"));
    m_openAudioFile->setText(tr("Open audio file…"));
    m_checkForUpdates->setText(tr("Check for updates…"));
    m_quit->setText(tr("Quit Meravox"));
}

void StatusItemController::togglePopover()
{
    if (m_popover->isVisible()) {
        closePopover();
        return;
    }
    // The click on the icon already closed the popover by taking the focus: that was the toggle.
    if (m_closedByDeactivation.isValid() && m_closedByDeactivation.elapsed() < clickAfterFocusLossMs) {
        m_closedByDeactivation.invalidate();
        return;
    }
    showPopover(true);
}

void StatusItemController::showPopover(bool activate)
{
    m_popover->open(m_statusItem->isVisible() ? m_statusItem->geometry() : QRect(), activate);
}

void StatusItemController::closePopover()
{
    m_popover->hide();
}

void StatusItemController::pointerPressed()
{
    if (!m_popover->isVisible() || m_popover->frameGeometry().contains(QCursor::pos()))
        return;
    m_popover->hide();
    // A press on the icon closed it: the click that follows is not a request to open it again.
    m_closedByDeactivation.start();
}

bool StatusItemController::isPopoverShown() const
{
    return m_popover->isVisible();
}

void StatusItemController::setFileJobActive(bool active)
{
    m_fileJobActive = active;
    refreshIcon();
}

void StatusItemController::refreshIcon()
{
    QString description;
    QString themed;
    if (m_appState.isRecording()) {
        m_iconSymbol = QStringLiteral("mic.circle.fill");
        themed = QStringLiteral("com.tamsel.meravox-recording-symbolic");
        description = QStringLiteral("Meravox — recording");
    } else if (m_fileJobActive) {
        m_iconSymbol = QStringLiteral("waveform.circle");
        themed = QStringLiteral("com.tamsel.meravox-transcribing-symbolic");
        description = QStringLiteral("Meravox — transcribing a file");
    } else {
        m_iconSymbol = QStringLiteral("MenuBarIcon");
        themed = QStringLiteral("com.tamsel.meravox-symbolic");
        description = QStringLiteral("Meravox");
    }
    // A panel that speaks StatusNotifierItem gets the installed icon's name and colours a
    // -symbolic icon like its own text, so it shows on dark panels and light ones: our palette
    // says nothing about the panel's (GNOME's top bar is dark under a light theme). Without the
    // installed icon (run from the build tree) it is drawn here in the desktop's text colour.
    QIcon drawn = Symbol::icon(m_iconSymbol, QGuiApplication::palette().color(QPalette::WindowText));
    drawn.setIsMask(true);
    m_statusItem->setIcon(QIcon::hasThemeIcon(themed) ? QIcon::fromTheme(themed) : drawn);
    m_statusItem->setToolTip(description);
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        refreshIcon();
    // Installing or removing a translation tells the application at once.
    if (watched == qApp && event->type() == QEvent::LanguageChange)
        relabelMenu();
    return QObject::eventFilter(watched, event);
}
