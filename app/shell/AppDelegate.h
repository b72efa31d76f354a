#pragma once

#include "app/platform/InstanceRequest.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppState;
class DictationHUDController;
class MainWindowController;
class OnboardingWindowController;
class SingleInstance;
class StatusItemController;
class UpdateService;
class QWidget;
struct Platform;

// The running program: the desktop services, the one dictation session, and the ways the user
// reaches it (the global shortcut and requests from later launches). Created once the
// application object exists; main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(SingleInstance& instance, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Runs the launch sequence; `request` is what this launch itself was asked to do.
    void launchFinished(const InstanceRequest& request);
    void handle(const InstanceRequest& request);

    AppState& appState() const { return *m_appState; }
    // Opens the setup window at its first page, or brings the open one in front ("Show setup
    // again" in Settings, and the first launch).
    void showOnboarding();
    // Null while the setup window is not open.
    OnboardingWindowController* onboarding() const;
    // Null in builds without the update service.
    UpdateService* updateService() const;

private:
    void registerShortcut();
    void createUpdateService();
    void createStatusItem();
    void createMainWindow();
    void showMainWindow();
    // The popover's content view.
    QWidget* popoverContent();

    SingleInstance& m_instance;
    // Declared before the session, which uses it, so it is destroyed after it.
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<AppState> m_appState;
    // An UpdateService, held as its base so builds without the service need not know the type.
    std::unique_ptr<QObject> m_updates;
    // Declared after the session they follow, so they are destroyed first.
    std::unique_ptr<DictationHUDController> m_dictationHUD;
    std::unique_ptr<StatusItemController> m_statusItemController;
    std::unique_ptr<MainWindowController> m_mainWindow;
    // Lives while its window is open; forgotten on close, so the next showing starts afresh.
    QPointer<OnboardingWindowController> m_onboarding;
};
