// `meravox transcribe` as a user runs it: the real program on files made by espeak-ng, opusenc
// and ffmpeg, against the standalone fake backend over loopback HTTP.
#include "ExternalTool.h"
#include "TestHome.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// exitCode stays -1 when the run timed out or did not exit normally, so it never matches a code
// the program itself returns.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Spoken English as a WAV file, and converted copies.
QString speak(const QString& folder, const QString& words)
{
    // The WAV always has the same name in the folder, so a second call in one folder would
    // overwrite the first.
    const QString wav = folder + QStringLiteral("/speech.wav");
    espeakSpeech(wav, words);
    return wav;
}

QString toOpus(const QString& wav, const QString& name)
{
    // The converted copy is written beside the WAV under the given name, so every file of a test
    // ends up in the same folder.
    const QString out = QFileInfo(wav).absolutePath() + QLatin1Char('/') + name;
    mustRun(QStringLiteral("opusenc"), {QStringLiteral("--quiet"), wav, out});
    return out;
}

QString toM4a(const QString& wav, const QString& name)
{
    const QString out = QFileInfo(wav).absolutePath() + QLatin1Char('/') + name;
    // -nostdin stops ffmpeg from reading the terminal, -y overwrites an existing output without
    // asking, and the error log level keeps it quiet unless something fails.
    mustRun(QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"), out});
    return out;
}

// The standalone fake backend on a free port, named in the settings the program reads.
class Backend {
public:
    // Port 0 lets the backend pick a free port and print it. The constructor blocks until a
    // "listening on" line appears, or until 10 s pass with no output; in that case m_url stays
    // empty and started() reports false. The settings are written either way.
    explicit Backend(int delayMs = 0, int transcribeStatus = 0)
    {
        m_process.start(TestHome::binaryPath(QStringLiteral("bin/fake-backend")),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--delay-ms"), QString::number(delayMs),
                QStringLiteral("--transcribe-status"), QString::number(transcribeStatus)});
        // Output is accumulated in m_log before matching, so a line split across two reads is
        // still found; these early lines stay in the log and are filtered out later by requests().
        while (m_process.waitForReadyRead(10000)) {
            m_log += QString::fromUtf8(m_process.readAllStandardOutput());
            // The URL is the first non-space run after "listening on", so whatever scheme and host
            // the backend prints is taken as it stands.
            const auto match = QRegularExpression(QStringLiteral("listening on (\\S+)")).match(m_log);
            if (match.hasMatch()) {
                m_url = match.captured(1);
                break;
            }
        }
        SharedStore::store().setString(SharedStore::Key::backendURL.key(), m_url);
        SharedStore::store().setString(SharedStore::Key::backendAnonKey.key(), QStringLiteral("e2e-key"));
    }
    ~Backend()
    {
        // terminate() asks the backend to stop, and the wait of up to 5 s keeps it from outliving
        // the test that made it.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool started() const { return !m_url.isEmpty(); }
    // Every request line the backend printed so far.
    QStringList requests()
    {
        // Each line is written before its reply, so everything is in the pipe by now.
        do
            m_log += QString::fromUtf8(m_process.readAllStandardOutput());
        while (m_process.waitForReadyRead(100));
        // Lines prefixed "fake-backend:" are the backend's own messages, so removing them leaves
        // one line per request it received.
        QStringList lines = m_log.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("fake-backend:")); });
        return lines;
    }
    // Each call re-reads the pipe through requests(), so the count is current. Matching "[name #"
    // rather than the bare name keeps, for example, "transcribe" from counting lines of a call
    // whose name only starts with it.
    qsizetype count(const QString& call)
    {
        const QStringList lines = requests();
        return std::count_if(lines.begin(), lines.end(),
            [&](const QString& line) { return line.contains(QStringLiteral("[%1 #").arg(call)); });
    }

private:
    QProcess m_process;
    QString m_log;
    QString m_url;
};

Outcome transcribe(const QStringList& arguments)
{
    QProcess process;
    // Not a terminal: a question could never be answered.
    process.setStandardInputFile(QProcess::nullDevice());
    // The subcommand is always put first, so callers pass only options and file paths.
    process.start(
        TestHome::binaryPath(QStringLiteral("bin/meravox")), QStringList {QStringLiteral("transcribe")} + arguments);
    Outcome outcome;
    // After 90 s the child is killed and reaped, the test is marked failed, and an Outcome with
    // exitCode -1 and empty output is returned.
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "meravox transcribe did not finish";
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process has exited, so each holds everything the run
    // wrote.
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// "samples:N" is the fake recogniser's transcript: how much audio reached it.
double secondsHeard(const QString& line)
{
    // The line is trimmed so a trailing newline still matches. At 16000 samples a second,
    // "samples:48000" gives 3.0 s. Anything else gives -1, which falls outside every tolerance the
    // tests use.
    const auto match = QRegularExpression(QStringLiteral("^samples:(\\d+)$")).match(line.trimmed());
    return match.hasMatch() ? match.captured(1).toDouble() / 16000.0 : -1;
}

QJsonArray history()
{
    // A missing or unreadable history file gives an empty array, and so does content that is not a
    // JSON array, because array() on such a document is empty.
    QFile file(SharedStore::sharedFolder() + QStringLiteral("/history.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

class TranscribeCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test writes its audio under its own TestHome, in a folder made fresh if needed.
        folder = TestHome::path() + QStringLiteral("/audio");
        QDir().mkpath(folder);
        // English messages let the tests match stderr text. Language mode "am" is the baseline
        // that the language tests check is left untouched.
        SharedStore::store().setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("en"));
        SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("am"));
    }
    QString folder;
};

} // namespace

TEST_F(TranscribeCommand, PrintsEachTranscriptFromTheCloudAndRecordsHistory)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString wav = speak(folder, QStringLiteral("Please call me tomorrow morning at the office"));
    const QString opus = toOpus(wav, QStringLiteral("call.opus"));
    const QString m4a = toM4a(wav, QStringLiteral("call.m4a"));

    // Output lines follow the order of the arguments, so the opus transcript comes first and the
    // m4a transcript second.
    const Outcome run = transcribe({opus, m4a});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Both formats carry the same speech, so each line should report about 3 s heard, give or take
    // 1.5 s.
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    for (const QString& line : lines)
        EXPECT_NEAR(secondsHeard(line), 3.0, 1.5) << line.toStdString();
    EXPECT_EQ(backend.count(QStringLiteral("transcribe")), 2);
    // Files are never offered for training.
    EXPECT_EQ(backend.count(QStringLiteral("clip-upload")), 0);

    const QJsonArray entries = history();
    ASSERT_EQ(entries.size(), 2);
    // Newest first.
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("sourceFileName")).toString(), QStringLiteral("call.m4a"));
    EXPECT_EQ(entries[1].toObject().value(QStringLiteral("sourceFileName")).toString(), QStringLiteral("call.opus"));
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("lane")).toString(), QStringLiteral("cloud"));
    // The newest entry is the m4a file, the second argument, so its text must equal the second
    // printed line.
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("text")).toString(), lines[1].trimmed());
}

TEST_F(TranscribeCommand, FailuresGoToStandardErrorAndTheExitStatus)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString notes = folder + QStringLiteral("/notes.txt");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("shopping list");
    file.close();
    const QString fake = folder + QStringLiteral("/fake.mp3");
    // The copy has an audio extension but text inside, so its failure comes from decoding and not
    // from its name, unlike notes.txt.
    QFile::copy(notes, fake);

    const Outcome run = transcribe({notes, fake, folder + QStringLiteral("/missing.opus")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("notes.txt: That isn't an audio file."))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("fake.mp3: Can't read “fake.mp3” — check that it is an audio file.")))
        << run.err.toStdString();
    // Only the name prefix is checked for the missing file, so the exact wording of that error is
    // not pinned.
    EXPECT_TRUE(run.err.contains(QStringLiteral("missing.opus: "))) << run.err.toStdString();
    // No file reached the backend and no history was written: every file failed before upload.
    EXPECT_EQ(backend.count(QStringLiteral("transcribe")), 0);
    EXPECT_TRUE(history().isEmpty());

    const Outcome usage = transcribe({QStringLiteral("--language"), QStringLiteral("fr"), notes});
    // An unknown language is a usage error and exits with 2, apart from the 1 used for failing
    // files.
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("Unknown language"))) << usage.err.toStdString();
}

TEST_F(TranscribeCommand, CloudDiagnosticsStayOffStandardOutput)
{
    // Standard output is for transcripts only: the client's request lines go to the log (stderr),
    // here asked for explicitly since the command keeps its diagnostics quiet by default.
    Backend backend(0, 422);
    ASSERT_TRUE(backend.started());
    const QString opus
        = toOpus(speak(folder, QStringLiteral("Nothing of this reaches the output")), QStringLiteral("r.opus"));
    // The child is started with the default environment, so it inherits this variable. Unsetting
    // it right after keeps later runs in this process quiet.
    qputenv("QT_LOGGING_RULES", "meravox.info=true");
    const Outcome run = transcribe({opus});
    qunsetenv("QT_LOGGING_RULES");
    // The backend answers transcribe with 422, so exactly one request is made, the run fails with
    // 1, and only the log line on stderr names the refusal.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(backend.count(QStringLiteral("transcribe")), 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Meravox: transcribe 422 refused"))) << run.err.toStdString();
}

// Runs `meravox transcribe` through sh, for what QProcess cannot pass: raw bytes in a file name
// and resource limits. The script gets the program as $1 and the arguments after it.
Outcome transcribeThroughShell(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // With sh -c, the word after the script becomes $0, so the binary is $1 and the caller's
    // arguments start at $2.
    process.start(QStringLiteral("sh"),
        QStringList {
            QStringLiteral("-c"), script, QStringLiteral("sh"), TestHome::binaryPath(QStringLiteral("bin/meravox"))}
            + arguments);
    Outcome outcome;
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "meravox transcribe did not finish";
        return outcome;
    }
    // The script execs the program, so this status is the program's own, unless the shell fails
    // before the exec.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

TEST_F(TranscribeCommand, AFileNameThatIsNotUtf8ReachesTheDecoder)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString opus = toOpus(speak(folder, QStringLiteral("Please call me tomorrow")), QStringLiteral("call.opus"));
    // "café.opus" in Latin-1: the byte E9 alone is no UTF-8.
    const Outcome run = transcribeThroughShell(
        QStringLiteral(R"(f=$(printf '%s/café.opus' "$2"); cp "$3" "$f" && exec "$1" transcribe "$f")"),
        {folder, opus});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_NEAR(secondsHeard(run.out), 1.8, 1.0) << run.out.toStdString();
    // The user's file is left where it was.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).contains(QStringLiteral("call.opus")));
    // The copy with the odd name must still be there after the run, alongside the two originals.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3); // speech.wav, call.opus and the copy
}

TEST_F(TranscribeCommand, FilesInAFolderNamedLikeOursAreNeverDeleted)
{
    // The user's file in a folder named like the ones the drop handler makes: before, the run
    // took it for a received copy and deleted it (and the folder), on failure too.
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString opus = toOpus(speak(folder, QStringLiteral("Please call me tomorrow")), QStringLiteral("call.opus"));
    const QString temp = TestHome::path() + QStringLiteral("/tmp");
    // TMPDIR points the program's temporary folder at this parent, so the lookalike sits exactly
    // where the program makes its own folders.
    const QString lookalike = temp + QStringLiteral("/mvx-drop-x");
    ASSERT_TRUE(QDir().mkpath(lookalike));
    ASSERT_TRUE(QFile::copy(opus, lookalike + QStringLiteral("/a.opus")));
    QFile damaged(lookalike + QStringLiteral("/b.mp3")); // fails to decode
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("shopping list");
    damaged.close();

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(TestHome::binaryPath(QStringLiteral("bin/meravox")),
        {QStringLiteral("transcribe"), lookalike + QStringLiteral("/a.opus"), lookalike + QStringLiteral("/b.mp3")});
    ASSERT_TRUE(process.waitForFinished(90000));
    // Exit 1 comes from b.mp3 alone. Both files must survive whether their own transcription
    // succeeded or failed.
    EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().constData();
    EXPECT_TRUE(QFile::exists(lookalike + QStringLiteral("/a.opus")));
    EXPECT_TRUE(QFile::exists(lookalike + QStringLiteral("/b.mp3")));
}

TEST_F(TranscribeCommand, AHistoryThatCannotBeSavedIsAFailure)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString opus = toOpus(speak(folder, QStringLiteral("Please call me tomorrow")), QStringLiteral("call.opus"));
    // A history too large to rewrite once files may not grow past 64 KB: a full disk, in effect.
    QJsonArray entries;
    // Timestamps fall as i rises, so the written file is already in the newest-first order the
    // program keeps.
    for (int i = 0; i < 900; ++i)
        entries.append(
            QJsonObject {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                {QStringLiteral("text"),
                    QStringLiteral("an earlier transcript of some length, number %1 ").arg(i).repeated(3)},
                {QStringLiteral("timestamp"), 700000000.0 - i}, {QStringLiteral("durationSeconds"), 2.0}});
    QFile file(SharedStore::sharedFolder() + QStringLiteral("/history.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    file.close();
    ASSERT_GT(file.size(), 128 * 1024); // past the limit whether the shell counts 512- or 1024-byte blocks

    const Outcome run
        = transcribeThroughShell(QStringLiteral(R"(trap '' XFSZ; ulimit -f 128; exec "$1" transcribe "$2")"), {opus});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Saving the history is attempted only after the transcript has been printed, so output and
    // failure both appear.
    EXPECT_NEAR(secondsHeard(run.out), 1.8, 1.0) << "the transcript is still printed: " << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("the history could not be saved"))) << run.err.toStdString();
    // Still 900 entries: the failed rewrite left the old history in place and added nothing.
    EXPECT_EQ(history().size(), 900);
}

TEST_F(TranscribeCommand, PartialAllowanceIsDeclinedUnlessAllowed)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString wav = speak(folder, QStringLiteral("We need to buy bread and eggs from the store"));
    const QString opus = toOpus(wav, QStringLiteral("shopping.opus"));
    // Two seconds left today: one may be used.
    QuotaSnapshot::merge(QStringLiteral("free"), 180, 2, std::nullopt, std::nullopt);

    // Standard input is not a terminal, so the program cannot ask. It declines, names the flag on
    // stderr and sends nothing to the backend.
    const Outcome declined = transcribe({opus});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(declined.out.isEmpty());
    EXPECT_TRUE(declined.err.contains(QStringLiteral("--allow-partial"))) << declined.err.toStdString();
    EXPECT_EQ(backend.count(QStringLiteral("transcribe")), 0);

    const Outcome partial = transcribe({QStringLiteral("--allow-partial"), opus});
    ASSERT_EQ(partial.exitCode, 0) << partial.err.toStdString();
    // One allowed second is 16000 samples, hence the tight 0.05 s tolerance.
    EXPECT_NEAR(secondsHeard(partial.out), 1.0, 0.05) << partial.out.toStdString();
    // "0:0" pins only the start of the total length, so any total under ten seconds passes.
    EXPECT_TRUE(partial.err.contains(QStringLiteral("First 0:01 of 0:0"))) << partial.err.toStdString();
}

TEST_F(TranscribeCommand, EnglishRunsOnThisComputerWithoutChangingTheSetting)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString wav = speak(folder, QStringLiteral("Please call me tomorrow morning at the office"));
    const QString opus = toOpus(wav, QStringLiteral("english.opus"));

    const Outcome run = transcribe({QStringLiteral("--language"), QStringLiteral("en"), opus});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.toLower().contains(QStringLiteral("tomorrow"))) << run.out.toStdString();
    // With English there is no transcribe request at all, and the history marks the lane as
    // localEnglish.
    EXPECT_EQ(backend.count(QStringLiteral("transcribe")), 0);
    const QJsonArray entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("lane")).toString(), QStringLiteral("localEnglish"));

    SharedStore::resetForTesting();
    // After resetForTesting, the stored language mode must still be the "am" from SetUp, even
    // though the run used en.
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::languageMode.key()), QStringLiteral("am"));
}

// On a terminal the question is asked, and the answer decides.
TEST_F(TranscribeCommand, AsksOnATerminal)
{
    Backend backend;
    ASSERT_TRUE(backend.started());
    const QString wav = speak(folder, QStringLiteral("We need to buy bread and eggs from the store"));
    const QString opus = toOpus(wav, QStringLiteral("shopping.opus"));
    // Same quota as the partial test: one of two seconds may be used, so the program asks before
    // transcribing.
    QuotaSnapshot::merge(QStringLiteral("free"), 180, 2, std::nullopt, std::nullopt);

    struct Case {
        const char* answer;
        int exitCode;
        bool transcribed;
    };
    // Answering "n" must end with 1 and no transcript. Answering "yes" must end with 0 and the one
    // allowed second, printed as samples:16000.
    for (const Case c : {Case {"n", 1, false}, Case {"yes", 0, true}}) {
        SCOPED_TRACE(c.answer);
        // script(1) gives the program a pseudo-terminal as its standard input.
        QProcess terminal;
        // Merging the channels puts the prompt, the messages and the transcript into one stream,
        // whichever stream each went to.
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        // -q drops script's own banner, -e passes the program's exit code on, -c runs the quoted
        // command, and the typescript is discarded to /dev/null.
        terminal.start(QStringLiteral("script"),
            {QStringLiteral("-qec"),
                QStringLiteral("'%1' transcribe '%2'").arg(TestHome::binaryPath(QStringLiteral("bin/meravox")), opus),
                QStringLiteral("/dev/null")});
        QString seen;
        // Output is read until the "[y/N]" prompt shows, or until 30 s pass with nothing new; the
        // question text is checked before the answer is sent.
        while (!seen.contains(QStringLiteral("[y/N]")) && terminal.waitForReadyRead(30000))
            seen += QString::fromUtf8(terminal.readAll());
        ASSERT_TRUE(seen.contains(QStringLiteral("covers only the first 0:01 of 0:0"))) << seen.toStdString();
        terminal.write(QByteArray(c.answer) + "\n");
        ASSERT_TRUE(terminal.waitForFinished(60000));
        seen += QString::fromUtf8(terminal.readAll());
        EXPECT_EQ(terminal.exitCode(), c.exitCode) << seen.toStdString();
        EXPECT_EQ(seen.contains(QStringLiteral("samples:16000")), c.transcribed) << seen.toStdString();
    }
    // One request across both cases: the declined answer must not reach the backend.
    EXPECT_EQ(backend.count(QStringLiteral("transcribe")), 1);
}

// --language holds for the run alone and is never written: a running application would pick it up
// meanwhile, and two overlapping runs used to leave the wrong value for good.
TEST_F(TranscribeCommand, TheLanguageOfARunNeverReachesTheSettings)
{
    // Replies held long enough to interrupt the run while it waits for the backend.
    Backend backend(20000);
    ASSERT_TRUE(backend.started());
    const QString wav = speak(folder, QStringLiteral("Please call me tomorrow morning at the office"));
    const QString opus = toOpus(wav, QStringLiteral("slow.opus"));

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(TestHome::binaryPath(QStringLiteral("bin/meravox")),
        {QStringLiteral("transcribe"), QStringLiteral("--language"), QStringLiteral("am-en"), opus});
    ASSERT_TRUE(process.waitForStarted());
    // A quota-probe request shows the run is under way and waiting on the backend. The setting is
    // checked right then, while am-en is in use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.count(QStringLiteral("quota-probe")) > 0; }, 30000));
    SharedStore::resetForTesting();
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::languageMode.key()), QStringLiteral("am"));
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    // The setting is read again after the interrupted run, so an exit by signal cannot leave am-en
    // behind either.
    SharedStore::resetForTesting();
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::languageMode.key()), QStringLiteral("am"));
}
