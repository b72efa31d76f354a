/*
 * Runs file transcription from a terminal. A platform with an in-memory clipboard and inert
 * window, paste, shortcut and beep parts backs a full AppState. A Run object feeds that session
 * the command's files and reacts to its signals: it prints transcripts to standard output and
 * failures to standard error, and answers the partial-allowance prompt. It ends the event loop
 * once no file job is active and the history has been saved. A signal pipe turns the first
 * interrupt into an orderly exit, and argumentPath turns raw argv bytes into a path that survives
 * QString decoding.
 */
#include "app/core/TranscribeCommand.h"

#include "app/audio/NoMicrophone.h"
#include "app/core/AppState.h"
#include "app/core/CommandLine.h"
#include "app/core/FileJobQueue.h"
#include "app/core/FileJobs.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/AutostartLoginItem.h"
#include "app/platform/Platform.h"
#include "app/platform/null/NullGlobalShortcut.h"
#include "app/platform/null/NullPaster.h"
#include "app/platform/null/NullWindowTracker.h"
#include "cloud/ProxyService.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Without a desktop the transcript goes to standard output; the clipboard only lives in memory.
class MemoryClipboard : public Clipboard {
public:
    // snapshot hands back an empty snapshot and restore ignores what it gets, so nothing the user
    // had before is kept or put back.
    Snapshot snapshot() const override { return {}; }
    void setText(const QString& text, Purpose) override { m_text = text; }
    void restore(const Snapshot&) override { }
    void clear() override { m_text.clear(); }
    // Reads back the last setText, or an empty string after clear.
    QString text() const override { return m_text; }
    bool supportsSelection() const override { return false; }
    void setSelectionText(const QString&) override { }

private:
    QString m_text;
};

// Refusals are reported in words on the terminal.
class SilentBeep : public Beep {
public:
    void beep() override { }
};

// Assembles the platform for a run without a desktop: every part that would reach a display is a
// null or in-memory one, and nothing beeps.
std::unique_ptr<Platform> terminalPlatform()
{
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("terminal");
    platform->clipboard = std::make_unique<MemoryClipboard>();
    platform->windowTracker = std::make_unique<NullWindowTracker>();
    platform->paster = std::make_unique<NullPaster>();
    platform->globalShortcut = std::make_unique<NullGlobalShortcut>();
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<SilentBeep>();
    return platform;
}

// Prefixes each message with the program name and the file it concerns, and flushes at once so the
// line appears before anything that follows.
void printError(const QString& name, const QString& text)
{
    std::fprintf(stderr, "meravox: %s: %s\n", qPrintable(name), qPrintable(text));
    std::fflush(stderr);
}

// One file job after another through the session; ends the event loop with the exit status.
class Run : public QObject {
public:
    // The signals are connected here, before start runs, so a job that settles inside
    // transcribeFiles still reaches onFinished; the activity lambda calls finish whenever the
    // session stops having an active file job.
    Run(AppState& state, bool allowPartial)
        : m_state(state)
        , m_allowPartial(allowPartial)
    {
        connect(&m_state.fileJobs(), &FileJobQueue::fileJobFinished, this, &Run::onFinished);
        connect(&m_state, &AppState::pendingFilePromptChanged, this, &Run::onPrompt);
        connect(&m_state, &AppState::fileJobActiveChanged, this, [this] {
            if (!m_state.fileJobActive())
                finish();
        });
    }

    // Paths are made absolute before the type check. A refused file is reported and marks the run
    // failed but does not stop the others: one audio file and one text file give one transcript
    // and exit status 1.
    void start(const QStringList& files)
    {
        QList<QUrl> accepted;
        for (const QString& file : files) {
            const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
            if (FileJobs::isAcceptedAudioFile(url)) {
                accepted << url;
            } else {
                printError(file, FileJobs::notAudioNote());
                m_failed = true;
            }
        }
        // With nothing accepted no job starts and no activity signal will come, so the run must
        // end here or the event loop would never return.
        if (accepted.isEmpty()) {
            finish();
            return;
        }
        m_state.fileJobs().transcribeFiles(accepted, AppState::FileDropSource::window);
        // transcribeFiles may leave nothing active by the time it returns, with no later activity
        // change to wait for; finish ignores any second call.
        if (!m_state.fileJobActive())
            finish();
    }

private:
    // An empty text counts as a failure. Its reason is the session's status message when that
    // status is an error, otherwise a generic line. A transcript that comes with a file note is
    // still a success: the note goes to standard error.
    void onFinished(const QUrl& url, const QString& text)
    {
        const QString name = FileJobs::fileName(url);
        if (!text.isEmpty()) {
            std::fprintf(stdout, "%s\n", qPrintable(text));
            std::fflush(stdout);
            if (const auto note = m_state.fileNote())
                printError(name, *note);
            return;
        }
        m_failed = true;
        const AppState::AppStatus status = m_state.status();
        printError(name, status.isError() ? status.message : QStringLiteral("not transcribed."));
    }

    // Runs on every change of the pending prompt, including when it clears, hence the early
    // return. With --allow-partial it accepts, on an interactive terminal it asks, and otherwise
    // it declines and names the flag that would accept.
    void onPrompt()
    {
        const auto prompt = m_state.pendingFilePrompt();
        if (!prompt)
            return;
        const QString part
            = QStringLiteral("today's allowance covers only the first %1 of %2")
                  .arg(FileJobs::minutesSeconds(prompt->allowedSeconds), FileJobs::minutesSeconds(prompt->fileSeconds));
        if (m_allowPartial) {
            printError(prompt->fileName, part + QStringLiteral("; transcribing that part."));
            m_state.fileJobs().answerFilePrompt(true);
        } else if (::isatty(STDIN_FILENO)) {
            std::fprintf(stderr, "meravox: %s: %s. Transcribe that part? [y/N] ", qPrintable(prompt->fileName),
                qPrintable(part));
            std::fflush(stderr);
            ask();
        } else {
            printError(prompt->fileName, part + QStringLiteral("; run again with --allow-partial to transcribe it."));
            m_state.fileJobs().answerFilePrompt(false);
        }
    }

    // The terminal is read on a worker so the event loop keeps serving the network.
    QCoro::Task<> ask()
    {
        // The QPointer lets the coroutine notice that Run was destroyed while the worker was
        // blocked waiting for a line, for instance after an interrupt ended the loop.
        QPointer<Run> self(this);
        // std::getline blocks until a line or the end of input; at the end of input the answer is
        // empty, which declines.
        const QString line = co_await QtConcurrent::run([] {
            std::string answer;
            std::getline(std::cin, answer);
            return QString::fromStdString(answer).trimmed().toLower();
        });
        if (!self)
            co_return;
        // Only "y" or "yes", in any case and with surrounding spaces, accepts; anything else,
        // including an empty line, declines.
        m_state.fileJobs().answerFilePrompt(line == QLatin1String("y") || line == QLatin1String("yes"));
    }

    // Several paths reach finish: no accepted files, nothing active after start, and activity
    // turning off. The flag makes the save and exit happen once.
    void finish()
    {
        if (m_finishing)
            return;
        m_finishing = true;
        saveAndQuit();
    }

    // The history is written on its own thread; wait for it before the process ends. A transcript
    // printed but never recorded is a failure the exit status tells.
    QCoro::Task<> saveAndQuit()
    {
        co_await m_state.history().saved();
        if (const std::optional<QString> error = m_state.history().saveError()) {
            std::fprintf(stderr, "meravox: warning: the history could not be saved: %s\n", qPrintable(*error));
            std::fflush(stderr);
            m_failed = true;
        }
        // m_failed gathers refused files, untranscribed files and a failed history save.
        QCoreApplication::exit(m_failed ? 1 : 0);
    }

    AppState& m_state;
    bool m_allowPartial = false;
    // Set by any failure and never cleared.
    bool m_failed = false;
    bool m_finishing = false;
};

// -1 until quitOnInterrupt creates the pipe. The signal handler writes to the second descriptor
// and the notifier watches the first.
int interruptPipe[2] = {-1, -1};

// A signal handler may only do async-signal-safe work, so it writes one byte and leaves the rest
// to the event loop; if the non-blocking pipe is full the byte is dropped.
void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

// Ctrl+C or a termination request ends the event loop, so the history is still saved; a second
// one ends the process at once.
void quitOnInterrupt(QCoreApplication& app)
{
    // If the pipe cannot be made, no handlers are installed and both signals keep their default
    // effect.
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // The notifier is disabled and the default handlers are restored, so a second signal gets
        // the default handling and does not wait for this exit.
        notifier->setEnabled(false);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        // 130 follows the shell convention of 128 plus SIGINT's number 2; app.exec returns it as
        // the process status.
        QCoreApplication::exit(130);
    });
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

} // namespace

namespace TranscribeCommand {

QString argumentPath(const char* raw)
{
    const QByteArray bytes(raw);
    const QString decoded = QFile::decodeName(bytes);
    // A name whose bytes come back unchanged from decodeName and encodeName, or one naming no
    // existing file, is returned decoded with no link made.
    if (QFile::encodeName(decoded) == bytes || ::access(raw, F_OK) != 0)
        return decoded;
    // Removed with its links when the process ends; the files they point to stay untouched.
    static QTemporaryDir links(QDir::tempPath() + QStringLiteral("/meravox-names-XXXXXX"));
    if (!links.isValid())
        return decoded;
    QByteArray target = bytes;
    // A relative target would resolve against the link's own folder, so it is made absolute from
    // the current directory first.
    if (!target.startsWith('/')) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr)
            return decoded;
        target = QByteArray(cwd) + '/' + target;
    }
    // The readable name keeps the extension, which chooses the decoder.
    static int count = 0;
    // Each link gets its own numbered subfolder. Two arguments that both decode to a.wav become
    // 1/a.wav and 2/a.wav and do not collide.
    const QString folder = links.filePath(QString::number(++count));
    QDir().mkpath(folder);
    const QString link = folder + u'/' + QFileInfo(decoded).fileName();
    // If the link cannot be made, the decoded name is returned instead.
    if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0)
        return decoded;
    return link;
}

int run(int argc, char* argv[], const CommandLine& command)
{
    QCoreApplication app(argc, argv);
    InterfaceLanguage::instance().refresh();
    // The terminal shows transcripts and failures; the diagnostic lines only when asked for.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("meravox.info=false\nmeravox.drop.info=false"));

    // The language asked for holds for this run only and is never stored: a running application
    // and other runs share the setting.
    if (!command.language.isEmpty())
        SharedStore::setProcessLanguageMode(command.language);

    const std::unique_ptr<Platform> platform = terminalPlatform();
    // Stays 1 unless the event loop returns a status.
    int status = 1;
    {
        // The inner block destroys Run and AppState before the platform they point to goes away.
        AppState::Collaborators collaborators;
        collaborators.platform = platform.get();
        collaborators.recorder = std::make_unique<NoMicrophone>();
        collaborators.relaunch = [] { return false; };
        collaborators.observeWake = false;
        AppState state(std::move(collaborators));
        Run run(state, command.allowPartial);
        quitOnInterrupt(app);
        // A zero-delay timer defers start until app.exec is running; QCoreApplication::exit called
        // before the loop starts would have no effect and the run would hang.
        QTimer::singleShot(0, &run, [&run, &command] { run.start(command.files); });
        status = app.exec();
    }

    return status;
}

} // namespace TranscribeCommand
