/*
 * Renders the main window on a chosen tab into a PNG file without a screen, for a command-line
 * option. run prepares the environment before the QApplication exists: the offscreen platform and
 * a temporary folder for the XDG config, data and state paths. render then builds an AppState from
 * the platform of loadNull and a recorder without a microphone, shows the window unmapped at the
 * default size, and writes the picture. For the Dictate tab with a sample, it runs the event loop
 * until spelling marks arrive or 20 seconds pass. Both functions return a process exit status: 0
 * on success, 1 on failure.
 */
#include "ui/main/WindowRender.h"

#include "audio/NoMicrophone.h"
#include "core/AppState.h"
#include "history/TranscriptionHistory.h"
#include "platform/PlatformLoader.h"
#include "store/InterfaceLanguage.h"
#include "ui/Appearance.h"
#include "ui/dictate/DictateView.h"
#include "ui/editor/AmharicTextEditor.h"
#include "ui/editor/SpellingController.h"
#include "ui/history/SampleHistory.h"
#include "ui/main/MainTab.h"
#include "ui/main/MainWindowController.h"
#include "ui/main/MainWindowView.h"
#if MERAVOX_UPDATES_ENABLED
#include "updates/UpdateService.h"
#endif

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qreal scale = 2;

int write(QWidget& window, const QString& path)
{
    // The image holds twice the window's pixels and carries ratio 2, so the widget lays out at its
    // logical size but paints sharp; for example, 900×620 gives an 1800×1240 PNG. The transparent
    // fill keeps unpainted corners clear.
    QImage image(window.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    window.render(&image);
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "meravox: could not write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
            qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}

int render(const CommandLine::RenderWindow& options, const QTemporaryDir& scratch)
{
    // A fixed style and a fixed palette (dark or the style's standard one) make the picture
    // independent of the desktop's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(options.dark ? Appearance::darkPalette() : QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    // An unknown or empty tab name falls back to Impact.
    const MainTab tab = MainTabs::fromRawValue(options.tab).value_or(MainTab::impact);
    const QString historyPath = scratch.filePath(QStringLiteral("history.json"));
    // The sample history is written only for the two tabs that show history, and a failed write
    // ends the run with status 1.
    if (options.sample && (tab == MainTab::history || tab == MainTab::impact) && !SampleHistory::write(historyPath)) {
        std::fputs("meravox: could not write the sample history\n", stderr);
        return 1;
    }

    std::unique_ptr<Platform> platform = PlatformLoader::loadNull();
    // Collaborators with no live effects: no microphone, no wake observation, and a relaunch that
    // always returns false.
    AppState::Collaborators collaborators;
    collaborators.platform = platform.get();
    collaborators.recorder = std::make_unique<NoMicrophone>();
    collaborators.history = std::make_unique<TranscriptionHistory>(historyPath);
    collaborators.observeWake = false;
    collaborators.relaunch = [] { return false; };
    AppState state(std::move(collaborators));

    MainWindowController controller(state);
#if MERAVOX_UPDATES_ENABLED
    // Shown, never started: the picture checks nothing.
    UpdateService updates {UpdateService::Options {}};
    controller.setUpdateService(&updates);
#endif
    QWidget& window = controller.window();
    // The window is shown so that it gets laid out and polished, but it is never mapped on screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(MainWindowController::defaultWidth, MainWindowController::defaultHeight);
    controller.view().setSelection(tab);
    window.show();

    // Without a path, the file goes to the temp folder and is named after the raw tab option, e.g.
    // mvx-window-history.png for "history".
    const QString path = options.path.isEmpty()
        ? QDir(QDir::tempPath()).filePath(QStringLiteral("mvx-window-%1.png").arg(options.tab))
        : options.path;
    if (tab == MainTab::dictate && options.sample) {
        state.setLastTranscript(WindowRender::dictateSample());
        // The picture waits for the spelling marks (or for a checker that never answers).
        SpellingController& spelling = controller.dictateView().editor()->spelling();
        // Starts as failure, so a loop that ends without writing reports 1.
        int status = 1;
        // Rounds of flags that mark nothing are skipped. The first round with marks writes the
        // picture and ends the loop.
        QObject::connect(&spelling, &SpellingController::flagsApplied, &window, [&] {
            if (spelling.liveFlags().isEmpty())
                return;
            status = write(window, path);
            QCoreApplication::quit();
        });
        // After 20 seconds, the picture is written as it stands, with or without marks. The
        // reference captures stay valid because exec returns before these locals leave scope.
        QTimer::singleShot(std::chrono::seconds(20), &window, [&] {
            status = write(window, path);
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        return status;
    }
    // Other tabs need no event loop, so the window is painted and written at once.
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

int run(int argc, char* argv[], const CommandLine::RenderWindow& options)
{
    // Qt chooses the platform plugin when QApplication is constructed, so this must come first; a
    // QT_QPA_PLATFORM that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, history and learned words of this run live in a folder that goes with it.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fputs("meravox: could not create a temporary folder\n", stderr);
        return 1;
    }
    // Each XDG variable points at a subfolder of the same name in the scratch folder, e.g.
    // <scratch>/XDG_CONFIG_HOME. The whole folder is removed when scratch leaves scope after
    // render returns.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QFile::encodeName(scratch.filePath(QString::fromLatin1(variable))));
    QApplication app(argc, argv);
    return render(options, scratch);
}

} // namespace WindowRender
