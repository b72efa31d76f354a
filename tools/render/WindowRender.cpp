/*
 * Draws the main window on one tab into a PNG, inside a fresh scratch home, with no microphone and
 * a null platform. run sets up the offscreen platform and the scratch home before building the
 * QApplication. render then builds the app state and window controller and selects the tab. For
 * most tabs it writes at once; with sample content on the dictate or account tab, it first runs
 * the event loop until the sample is in place. Every path returns 0 when the PNG is written and 1
 * otherwise.
 */
#include "WindowRender.h"

#include "SampleHistory.h"
#include "ScratchHome.h"

#include "app/audio/NoMicrophone.h"
#include "app/core/AppState.h"
#include "app/core/QuotaModel.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/null/NullPlatform.h"
#include "app/ui/Appearance.h"
#include "app/ui/dictate/DictateView.h"
#include "app/ui/editor/AmharicTextEditor.h"
#include "app/ui/editor/SpellingController.h"
#include "app/ui/main/MainTab.h"
#include "app/ui/main/MainWindowController.h"
#include "app/ui/main/MainWindowView.h"
#include "cloud/auth/AuthService.h"
#include "cloud/auth/AuthSession.h"
#include "cloud/auth/SessionStore.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"
#if MERAVOX_UPDATES_ENABLED
#include "app/updates/UpdateService.h"
#endif
#include "app/ui/WidgetPicture.h"

#include <QApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

// Turns WidgetPicture's answer into an exit status.
int write(QWidget& window, const QString& path)
{
    return WidgetPicture::write(window, path) ? 0 : 1;
}

// The Account tab's sample: a Google account on a beta plan with an hour and a half of credit.
// The session lives in the store's memory only and the backend address points at a closed
// loopback port, so the account comes from the stored session and nothing leaves the machine.
QCoro::Task<> signInSample(SessionStore& store, AuthService& account, AppState& state)
{
    // The backend address is set before anything can reach the backend, so the restore below only
    // meets a closed port.
    SharedStore::setValue(SharedStore::Key::backendURL, QStringLiteral("http://127.0.0.1:1"));
    // The quota goes into the shared store first; reload then makes the state's quota model read
    // it.
    QuotaSnapshot::merge(QStringLiteral("beta"), 3600, 2520, true, 5400);
    state.quota().reload();
    AuthSession session;
    session.accessToken = QStringLiteral("sample");
    session.tokenType = QStringLiteral("bearer");
    session.expiresIn = 3600;
    // expiresAt agrees with expiresIn, an hour ahead, so the restored session is not yet expired.
    session.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    session.refreshToken = QStringLiteral("sample");
    session.user.id = QStringLiteral("00000000-0000-4000-8000-000000000000");
    session.user.email = QStringLiteral("abebe.kebede@example.com");
    session.user.identityProviders = {QStringLiteral("google")};
    // The session is saved as compact JSON first, so restoreSession can read it back through the
    // service.
    co_await store.save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
    co_await account.restoreSession();
}

int render(const RenderCommandLine::Window& options, const ScratchHome& scratch)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(options.dark ? Appearance::darkPalette() : QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    // parse only lets known tabs through; an unmatched raw value would show the impact tab.
    const MainTab tab = MainTabs::fromRawValue(options.tab).value_or(MainTab::impact);
    const QString historyPath = scratch.filePath(QStringLiteral("history.json"));
    // Only the history and impact tabs are given the sample history. Other tabs read whatever is
    // at historyPath in the fresh scratch home.
    if (options.sample && (tab == MainTab::history || tab == MainTab::impact) && !SampleHistory::write(historyPath)) {
        std::fputs("meravox: could not write the sample history\n", stderr);
        return 1;
    }

    // platform is declared before state, so it is destroyed after state, which holds its raw
    // pointer.
    std::unique_ptr<Platform> platform = NullPlatform::create();
    AppState::Collaborators collaborators;
    collaborators.platform = platform.get();
    collaborators.recorder = std::make_unique<NoMicrophone>();
    collaborators.history = std::make_unique<TranscriptionHistory>(historyPath);
    collaborators.observeWake = false;
    collaborators.relaunch = [] { return false; };
    AppState state(std::move(collaborators));

    auto accountStore = std::make_shared<SessionStore>();
    AuthService account(accountStore);
    MainWindowController controller(state, *platform->clipboard, state.recorder().meterSource());
    controller.setAccountService(&account);
#if MERAVOX_UPDATES_ENABLED
    // Shown, never started: the picture checks nothing.
    UpdateService updates {UpdateService::Options {}};
    controller.setUpdateService(&updates);
#endif
    QWidget& window = controller.window();
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(MainWindowController::defaultWidth, MainWindowController::defaultHeight);
    // The tab is selected before show, so the first paint already shows it.
    controller.view().setSelection(tab);
    window.show();

    // Example: tab "history" with no PATH writes mvx-window-history.png into QDir::tempPath().
    const QString path = options.path.isEmpty()
        ? QDir(QDir::tempPath()).filePath(QStringLiteral("mvx-window-%1.png").arg(options.tab))
        : options.path;
    if (tab == MainTab::dictate && options.sample) {
        static_cast<SessionPublisher&>(state).setLastTranscript(WindowRender::dictateSample());
        // The picture waits for the spelling marks (or for a checker that never answers).
        SpellingController& spelling = controller.dictateView().editor()->spelling();
        // status, path and window are captured by reference. They stay alive because render does
        // not return until exec does.
        int status = 1;
        // A check that flags nothing is skipped, and the picture waits for marks. If none come,
        // the timer below writes the picture as it stands after twenty seconds.
        QObject::connect(&spelling, &SpellingController::flagsApplied, &window, [&] {
            if (spelling.liveFlags().isEmpty())
                return;
            status = write(window, path);
            QCoreApplication::quit();
        });
        QTimer::singleShot(std::chrono::seconds(20), &window, [&] {
            status = write(window, path);
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        return status;
    }
    if (tab == MainTab::account && options.sample) {
        int status = 1;
        // The sign-in starts only once the event loop runs, since its co_awaits resume from that
        // loop. The coroutine takes path by value, so its frame keeps its own copy. The other
        // arguments refer to locals that exec keeps alive.
        QTimer::singleShot(0, &window, [&] {
            [](SessionStore& store, AuthService& account, AppState& state, QWidget& window, QString path,
                int& status) -> QCoro::Task<> {
                co_await signInSample(store, account, state);
                status = write(window, path);
                QCoreApplication::quit();
            }(*accountStore, account, state, window, path, status);
        });
        QCoreApplication::exec();
        return status;
    }
    // Every other case writes straight after show, without running the event loop.
    return write(window, path);
}

} // namespace

namespace WindowRender {

QString dictateSample()
{
    // One slip the checker flags (ሰንጥረዥም for ሰንጠረዥም), so the picture shows a marked word.
    return QStringLiteral("ሰላም! ዛሬ ቡና ጠጣን፤ ስለ አዲሱ ዓመት ዕቅዳችን ተነጋገርን። ከሰዓት በኋላ ወደ ገበያ ሄጄ ለእራት የሚሆን "
                          "ምግብ ገዛሁ፤ አዲስ ሰንጥረዥም አዘጋጀሁ።");
}

int run(int argc, char* argv[], const RenderCommandLine::Window& options)
{
    // The platform must be set before the QApplication below. A platform the caller already chose
    // is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, history and learned words of this run live in a home that goes with it.
    const ScratchHome scratch(ScratchHome::Settings::fresh);
    if (!scratch.isValid()) {
        std::fputs("meravox: could not create a temporary folder\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    return render(options, scratch);
}

} // namespace WindowRender
