/*
 * Creates the main view and registers one page factory per tab, which the view calls through
 * ensurePage. dictateView and settingsView fetch their pages through ensurePage and cast them,
 * which works only because those tabs' factories build those types. The view is wrapped in an
 * AudioDropHostingView that serves as the window; closing it only hides it. Dropped or chosen
 * audio files go to the app's FileJobQueue through a QPointer, so the handlers do nothing once the
 * queue is gone.
 */
#include "app/ui/main/MainWindowController.h"

#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/core/QuotaModel.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/Platform.h"
#include "app/ui/account/AccountView.h"
#include "app/ui/dictate/DictateView.h"
#include "app/ui/drop/AudioDropHandler.h"
#include "app/ui/drop/AudioDropHostingView.h"
#include "app/ui/history/HistoryView.h"
#include "app/ui/impact/ImpactView.h"
#include "app/ui/main/MainWindowView.h"
#include "app/ui/main/WindowActivation.h"
#include "app/ui/popover/ChooseAudioFiles.h"
#include "app/ui/settings/SettingsView.h"
#include "cloud/auth/AuthService.h"

#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

MainWindowController::MainWindowController(
    AppState& appState, Clipboard& clipboard, VoiceMeterEngine::SampleSource meter, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_clipboard(clipboard)
    , m_meter(std::move(meter))
{
    m_view = new MainWindowView(appState);
    m_view->setPageFactory(MainTab::dictate, [this]() -> QWidget* {
        auto* page = new DictateView(m_appState, m_clipboard, m_meter);
        connect(page, &DictateView::audioFileRequested, this, &MainWindowController::chooseAudioFiles);
        return page;
    });
    m_view->setPageFactory(
        MainTab::history, [this]() -> QWidget* { return new HistoryView(m_appState.history(), m_clipboard); });
    m_view->setPageFactory(MainTab::impact, [this]() -> QWidget* {
        auto* page = new ImpactView(m_appState.history());
        // Clicking the empty state's hint on the Impact page switches the window to the Dictate
        // tab.
        connect(page, &ImpactView::dictateRequested, this, [this] { m_view->setSelection(MainTab::dictate); });
        return page;
    });
    m_view->setPageFactory(MainTab::settings, [this]() -> QWidget* {
        auto* page = new SettingsView(m_appState, m_updates);
        connect(page, &SettingsView::setupRequested, this, &MainWindowController::setupRequested);
        return page;
    });
    m_view->setPageFactory(MainTab::account, [this]() -> QWidget* {
        // Uses m_accountService when it is set, and AuthService::shared() otherwise.
        return new AccountView(m_accountService ? *m_accountService : AuthService::shared(), m_appState.quota());
    });
    m_window = new AudioDropHostingView(m_view);
    m_window->setWindowTitle(QStringLiteral("Meravox"));
    m_window->setMinimumSize(minimumWidth, minimumHeight);
    m_window->resize(defaultWidth, defaultHeight);
    // Closing hides the window; it is deleted with the controller only.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    // With WA_QuitOnClose off, closing this window never ends the application.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    wireDrops();
}

MainWindowController::~MainWindowController()
{
    // Nothing else parents the window, so the controller deletes it here.
    delete m_window;
}

QWidget& MainWindowController::window() const
{
    return *m_window;
}

DictateView& MainWindowController::dictateView()
{
    // The static_cast is valid only because the dictate factory returns a DictateView.
    return *static_cast<DictateView*>(m_view->ensurePage(MainTab::dictate));
}

SettingsView& MainWindowController::settingsView()
{
    return *static_cast<SettingsView*>(m_view->ensurePage(MainTab::settings));
}

void MainWindowController::wireDrops()
{
    AudioDropHandler& drop = m_window->drop();
    drop.name = QStringLiteral("window");
    QPointer<FileJobQueue> fileJobs(&m_appState.fileJobs());
    // While the queue exists, drops are accepted only when it acceptsFiles.
    drop.canAccept = [fileJobs] { return !fileJobs || fileJobs->acceptsFiles(); };
    connect(&drop, &AudioDropHandler::targeted, this, [fileJobs](bool targeted) {
        if (fileJobs)
            fileJobs->setFileDropTargeted(targeted ? std::optional(AppState::FileDropSource::window) : std::nullopt);
    });
    connect(&drop, &AudioDropHandler::filesDropped, this, [fileJobs](const QList<QUrl>& urls) {
        if (fileJobs)
            fileJobs->transcribeFiles(urls, AppState::FileDropSource::window);
    });
    connect(&drop, &AudioDropHandler::promiseFailed, this, [fileJobs](const QStringList& names) {
        if (fileJobs)
            fileJobs->filePromiseFailed(names);
    });
}

void MainWindowController::chooseAudioFiles()
{
    QPointer<FileJobQueue> fileJobs(&m_appState.fileJobs());
    ::chooseAudioFiles(m_window, [fileJobs](const QList<QUrl>& urls) {
        if (fileJobs)
            fileJobs->transcribeFiles(urls, AppState::FileDropSource::window);
    });
}

void MainWindowController::showWindow()
{
    // Only the first show centres the window, on the screen under the cursor or else the primary
    // screen. Later shows keep whatever position the window last had.
    if (!m_shownBefore) {
        m_shownBefore = true;
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            QRect frame(QPoint(), m_window->size());
            // The window is centred in the screen's available geometry, which leaves out areas
            // such as taskbars.
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    // Every call, including the first, raises and activates the window through WindowActivation.
    WindowActivation::bringToFront(*m_window);
}
