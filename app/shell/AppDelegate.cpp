/*
 * Puts the running app together: the constructor loads the desktop platform and builds the session
 * state on it, and launchFinished then registers the shortcut and creates the dictation HUD,
 * update service, main window and tray item in that order before connecting requests from later
 * launches. handle is the one dispatcher for toggle, show, link and quit requests, whether they
 * come from this launch, a later one or the global shortcut. The main window lives from launch to
 * exit; the setup window is created on demand and dropped when it closes.
 */
#include "app/shell/AppDelegate.h"

#include "app/audio/AudioRecorder.h"
#include "app/audio/QtCaptureEngine.h"
#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "app/core/LocalEnglishReadiness.h"
#include "app/core/QuotaModel.h"
#include "app/core/ShortcutNotice.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/SingleInstance.h"
#include "app/shell/PlatformLoader.h"
#if MERAVOX_WITH_WAYLAND
#include "app/platform/wayland/portal/PortalRemoteDesktopPaster.h"
#endif
#include "app/ui/main/MainWindowController.h"
#include "app/ui/onboarding/OnboardingWindowController.h"
#include "app/ui/pill/DictationHUDController.h"
#include "app/ui/popover/ChooseAudioFiles.h"
#include "app/ui/popover/GearMenu.h"
#include "app/ui/popover/MainPopoverView.h"
#include "app/ui/tray/StatusItemController.h"
#include "app/ui/tray/StatusItemWiring.h"
#include "cloud/auth/AuthService.h"
#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"
#if MERAVOX_UPDATES_ENABLED
#include "app/updates/UpdateService.h"
#endif

#include <QAction>

#include <QCoreApplication>
#include <QCoroTask>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWidget>

AppDelegate::AppDelegate(SingleInstance& instance, QObject* parent)
    : QObject(parent)
    , m_instance(instance)
    , m_platform(PlatformLoader::load())
{
    AppState::Collaborators collaborators;
    collaborators.platform = m_platform.get();
    collaborators.accountService = &AuthService::shared();
    m_appState = std::make_unique<AppState>(std::move(collaborators));
}

AppDelegate::~AppDelegate()
{
    // The setup controller has no parent, so it is deleted here; the QPointer reads null once its
    // closed handler has let it go, and deleting null does nothing.
    delete m_onboarding;
}

void AppDelegate::createUpdateService()
{
#if MERAVOX_UPDATES_ENABLED
    UpdateService::Options options;
    // True while recording or while the status says transcribing; the service calls it whenever it
    // needs to know.
    options.isDictating = [state = m_appState.get()] {
        return state->isRecording() || state->status().kind == AppState::AppStatus::Kind::transcribing;
    };
    auto updates = std::make_unique<UpdateService>(std::move(options));
    // An unfinished setup counts as the first run for the updater.
    const bool firstRun = !SharedStore::value(SharedStore::Key::onboardingComplete);
    updates->startUpdater(firstRun);
    m_updates = std::move(updates);
#endif
}

UpdateService* AppDelegate::updateService() const
{
#if MERAVOX_UPDATES_ENABLED
    // Only an UpdateService is ever stored in m_updates, so the downcast holds.
    return static_cast<UpdateService*>(m_updates.get());
#else
    return nullptr;
#endif
}

// Binds a "Check for updates…" item to the update service; without one (a distribution build)
// the item is hidden, since the system's package manager brings updates.
static void wireCheckForUpdates(UpdateService* updates, QAction* item, auto* menu)
{
#if MERAVOX_UPDATES_ENABLED
    if (updates) {
        // Starts from the service's current state and then follows each change of it.
        item->setEnabled(updates->canCheckNow());
        QObject::connect(updates, &UpdateService::canCheckNowChanged, item, &QAction::setEnabled);
        // Taking the menu's own type lets one helper serve both StatusItemController and GearMenu,
        // each with its own checkForUpdatesRequested signal.
        QObject::connect(menu, &std::remove_pointer_t<decltype(menu)>::checkForUpdatesRequested, updates,
            &UpdateService::requestCheck);
        return;
    }
#endif
    (void)updates;
    (void)menu;
    item->setVisible(false);
}

void AppDelegate::launchFinished(const InstanceRequest& request)
{
    qCInfo(lcMeravox) << "started" << MERAVOX_VERSION << "platform" << m_platform->name;
    registerShortcut();
    m_dictationHUD = std::make_unique<DictationHUDController>(
        *m_appState, *m_platform->overlayWindowHints, m_appState->recorder().meterSource());
    // The service comes before the main window and the tray item, since both read updateService()
    // when created; made later, they would get null and hide their update items.
    createUpdateService();
    createMainWindow();
    createStatusItem();
    // Connected only now, so a request from another launch always finds the windows that handle
    // uses.
    connect(&m_instance, &SingleInstance::requestReceived, this, &AppDelegate::handle);
    m_appState->quota().reload();
    // A Linux first launch asks for no permissions, so nothing else would explain the shortcut
    // and where Meravox lives; an unfinished setup is offered again.
    const bool setUp = SharedStore::value(SharedStore::Key::onboardingComplete);
    // Started without being awaited, so launch goes on while the session is restored.
    []() -> QCoro::Task<> { co_await AuthService::shared().restoreSession(); }();
    m_appState->englishReadiness().refresh();
    // A request other than show, such as a toggle from the command line, is handled at once; a
    // plain show opens the main window only when there is no tray.
    if (request.kind != InstanceRequest::Kind::show)
        handle(request);
    else if (!QSystemTrayIcon::isSystemTrayAvailable())
        // Without a tray nothing else of Meravox would be visible.
        showMainWindow();
    if (setUp) {
        qCInfo(lcMeravox) << "setup complete";
    } else {
        qCInfo(lcMeravox) << "setup not finished";
        showOnboarding();
    }
}

OnboardingWindowController* AppDelegate::onboarding() const
{
    return m_onboarding;
}

void AppDelegate::showOnboarding()
{
    // Made on the first call and reused while its window stays open.
    if (!m_onboarding) {
        OnboardingView::Desktop desktop;
        desktop.microphonePresent = [] { return !QtCaptureEngine::defaultInput().isNull(); };
        desktop.typingAllowed = [paster = m_platform->paster.get()] { return paster->isAllowed(); };
#if MERAVOX_WITH_WAYLAND
        // When the paster is the RemoteDesktop portal, the setup window asks consent through it by
        // starting the portal.
        if (auto* portal = qobject_cast<PortalRemoteDesktopPaster*>(m_platform->paster.get())) {
            desktop.askTypingConsent = [portal] { portal->start(); };
            desktop.typingConsentByPortal = true;
        }
#endif
        desktop.makeRecorder = []() -> std::unique_ptr<Recorder> { return std::make_unique<AudioRecorder>(); };
        desktop.loginItem = m_platform->loginItem.get();
        desktop.globalShortcut = m_platform->globalShortcut.get();
        m_onboarding = new OnboardingWindowController(std::move(desktop));
        qCInfo(lcMeravox) << "setup shown";
        // deleteLater rather than delete, since the signal comes from the controller itself; the
        // pointer is cleared so the next showing builds a new one.
        connect(m_onboarding, &OnboardingWindowController::closed, this, [this] {
            if (m_onboarding)
                m_onboarding->deleteLater();
            m_onboarding = nullptr;
        });
    }
    m_onboarding->showWindow();
}

void AppDelegate::registerShortcut()
{
    GlobalShortcut& shortcut = *m_platform->globalShortcut;
    // The shortcut goes through handle as a toggle request with an empty link, the same path as a
    // toggle from another launch.
    connect(&shortcut, &GlobalShortcut::activated, this, [this] { handle({InstanceRequest::Kind::toggle, {}}); });
    ShortcutNotice::registerAtLaunch(shortcut, *m_appState);
}

void AppDelegate::createStatusItem()
{
    m_statusItemController = std::make_unique<StatusItemController>(*m_appState, popoverContent());
    StatusItemWiring::connect(*m_statusItemController, *m_appState);
    connect(m_platform->windowTracker.get(), &WindowTracker::pointerPressed, m_statusItemController.get(),
        &StatusItemController::pointerPressed);
    QObject::connect(m_statusItemController.get(), &StatusItemController::openAudioFileRequested, m_appState.get(),
        [this] { chooseAudioFilesForMenuBar(*m_appState); });
    wireCheckForUpdates(updateService(), m_statusItemController->checkForUpdatesAction(), m_statusItemController.get());
    // The main window already exists at this point, since createMainWindow ran earlier in launch.
    m_statusItemController->setMainWindowAvailable(true);
    connect(
        m_statusItemController.get(), &StatusItemController::openMeravoxRequested, this, &AppDelegate::showMainWindow);
}

QWidget* AppDelegate::popoverContent()
{
    auto* view = new MainPopoverView(*m_appState, *m_platform->clipboard, m_appState->recorder().meterSource());
    wireCheckForUpdates(updateService(), view->gearMenu()->checkForUpdatesAction(), view->gearMenu());
    view->gearMenu()->setMainWindowAvailable(true);
    connect(view->gearMenu(), &GearMenu::openMeravoxRequested, this, &AppDelegate::showMainWindow);
    return view;
}

void AppDelegate::createMainWindow()
{
    m_mainWindow = std::make_unique<MainWindowController>(
        *m_appState, *m_platform->clipboard, m_appState->recorder().meterSource());
    m_mainWindow->setUpdateService(updateService());
    connect(m_mainWindow.get(), &MainWindowController::setupRequested, this, &AppDelegate::showOnboarding);
}

void AppDelegate::showMainWindow()
{
    if (m_statusItemController)
        m_statusItemController->closePopover();
    m_mainWindow->showWindow();
}

void AppDelegate::handle(const InstanceRequest& request)
{
    switch (request.kind) {
    case InstanceRequest::Kind::toggle:
        qCInfo(lcMeravox) << "toggle requested";
        m_appState->toggle(true);
        break;
    case InstanceRequest::Kind::show:
        qCInfo(lcMeravox) << "show requested";
        showMainWindow();
        break;
    case InstanceRequest::Kind::openUrl:
        // The link carries sign-in secrets: never logged.
        qCInfo(lcMeravox) << "link received";
        // The link is taken by value into the coroutine, so it stays valid after the request it
        // came from is gone.
        [](QUrl url) -> QCoro::Task<> { co_await AuthService::shared().handleCallbackURL(std::move(url)); }(
                         request.url);
        break;
    case InstanceRequest::Kind::quit:
        QCoreApplication::quit();
        break;
    }
}
