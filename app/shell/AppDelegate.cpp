#include "shell/AppDelegate.h"

#include "audio/Recorder.h"
#include "auth/AuthService.h"
#include "core/AppState.h"
#include "history/TranscriptionHistory.h"
#include "log/Log.h"
#include "platform/PlatformLoader.h"
#include "platform/SingleInstance.h"
#include "ui/pill/DictationHUDController.h"
#include "ui/popover/ChooseAudioFiles.h"
#include "ui/popover/MainPopoverView.h"
#include "ui/tray/StatusItemController.h"
#include "ui/tray/StatusItemWiring.h"

#include <QCoreApplication>
#include <QCoroTask>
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

AppDelegate::~AppDelegate() = default;

void AppDelegate::launchFinished(const InstanceRequest& request)
{
    qCInfo(lcMeravox) << "started" << MERAVOX_VERSION << "platform" << m_platform->name;
    registerShortcut();
    m_dictationHUD = std::make_unique<DictationHUDController>(*m_appState, *m_platform->overlayWindowHints);
    createStatusItem();
    connect(&m_instance, &SingleInstance::requestReceived, this, &AppDelegate::handle);
    m_appState->reloadQuota();
    []() -> QCoro::Task<> { co_await AuthService::shared().restoreSession(); }();
    m_appState->refreshLocalEnglishReadiness();
    // A plain launch has nothing more to do: there is no window to show yet.
    if (request.kind != InstanceRequest::Kind::show)
        handle(request);
}

void AppDelegate::registerShortcut()
{
    GlobalShortcut& shortcut = *m_platform->globalShortcut;
    connect(&shortcut, &GlobalShortcut::activated, this, [this] { handle({InstanceRequest::Kind::toggle, {}}); });
    if (auto registered = shortcut.registerStoredShortcut(); !registered)
        qCInfo(lcMeravox) << "global shortcut unavailable:" << registered.error().description();
    else
        qCInfo(lcMeravox) << "global shortcut" << shortcut.shortcut().toString(QKeySequence::PortableText);
}

void AppDelegate::createStatusItem()
{
    m_statusItemController = std::make_unique<StatusItemController>(*m_appState, popoverContent());
    StatusItemWiring::connect(*m_statusItemController, *m_appState);
    QObject::connect(m_statusItemController.get(), &StatusItemController::openAudioFileRequested, m_appState.get(),
        [this] { chooseAudioFilesForMenuBar(*m_appState); });
}

QWidget* AppDelegate::popoverContent()
{
    return new MainPopoverView(*m_appState);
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
        if (m_statusItemController)
            m_statusItemController->showPopover(true);
        break;
    case InstanceRequest::Kind::openUrl:
        // The link carries sign-in secrets: never logged.
        qCInfo(lcMeravox) << "link received";
        [](QUrl url) -> QCoro::Task<> { co_await AuthService::shared().handleCallbackURL(std::move(url)); }(
                         request.url);
        break;
    case InstanceRequest::Kind::quit:
        QCoreApplication::quit();
        break;
    }
}
