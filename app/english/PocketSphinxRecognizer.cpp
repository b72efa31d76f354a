#include "app/english/PocketSphinxRecognizer.h"

#include "app/english/PocketSphinxConfig.h"
#include "kit/audio/CaptureRate.h"
#include "kit/log/Log.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr float sampleRate = captureSampleRate;
// Loading and decoding half a second takes about a second; far beyond that the child is stuck.
constexpr std::chrono::milliseconds checkLimit {120000};

void silenceLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

struct ModelPaths {
    QByteArray acousticModel;
    QByteArray languageModel;
    QByteArray dictionary;

    explicit ModelPaths(const EnglishModel& model)
        : acousticModel(QFile::encodeName(model.acousticModel))
        , languageModel(QFile::encodeName(model.languageModel))
        , dictionary(QFile::encodeName(model.dictionary))
    {
    }
};

// The check program, beside the program as $ORIGIN would find it: bin/../lib/meravox wherever
// Meravox is installed, and in the build tree (whose tests/ and bench/ sit beside bin/ too).
QString checkProgram()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    return QFileInfo(program.canonicalFilePath())
        .dir()
        .filePath(QStringLiteral("../lib/meravox/meravox-english-check"));
}

// Identifies the model's files as they are now, so a replaced or repaired file is checked again.
QString fileStateKey(const EnglishModel& model)
{
    QStringList parts;
    auto add = [&parts](const QString& path) {
        const QFileInfo info(path);
        parts << info.absoluteFilePath() << QString::number(info.size())
              << QString::number(info.lastModified().toMSecsSinceEpoch());
    };
    const QDir am(model.acousticModel);
    for (const QString& name : am.entryList(QDir::Files, QDir::Name))
        add(am.filePath(name));
    add(model.languageModel);
    add(model.dictionary);
    return parts.join(QLatin1Char('|'));
}

// The exit status, or nothing when the child had to be killed at the limit. Runs on the worker
// thread, never the main one.
std::optional<int> waitForChild(pid_t pid, std::chrono::milliseconds limit)
{
    int status = 0;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool finished = true;
    if (pidfd >= 0) {
        pollfd fd {pidfd, POLLIN, 0};
        int ready = 0;
        do
            ready = ::poll(&fd, 1, static_cast<int>(limit.count()));
        while (ready < 0 && errno == EINTR);
        ::close(pidfd);
        finished = ready > 0;
    }
    if (!finished)
        ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    return finished ? std::optional<int>(status) : std::nullopt;
}

} // namespace

struct PocketSphinxRecognizer::Decoder {
    EnglishModel model;
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder()
    {
        if (ps != nullptr)
            ps_free(ps);
        if (config != nullptr)
            cmd_ln_free_r(config);
    }
};

PocketSphinxRecognizer::PocketSphinxRecognizer()
{
    silenceLibraryLog();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

bool PocketSphinxRecognizer::modelLoadsSafely(const EnglishModel& model)
{
    static QMutex mutex;
    static QHash<QString, bool> verdicts;
    const QString key = fileStateKey(model);
    {
        QMutexLocker guard(&mutex);
        if (const auto it = verdicts.constFind(key); it != verdicts.constEnd())
            return *it;
    }
    // A program of its own, not a forked copy of this one: after fork() a threaded process may
    // only call async-signal-safe functions until exec, and loading a model is far from that.
    const ModelPaths paths(model);
    const QByteArray program = QFile::encodeName(checkProgram());
    std::array<char*, 5> arguments {const_cast<char*>(program.constData()),
        const_cast<char*>(paths.acousticModel.constData()), const_cast<char*>(paths.languageModel.constData()),
        const_cast<char*>(paths.dictionary.constData()), nullptr};
    pid_t pid = 0;
    if (const int error = ::posix_spawn(&pid, program.constData(), nullptr, nullptr, arguments.data(), environ);
        error != 0) {
        qCInfo(lcMeravox).noquote() << "on-device English model check could not start" << QFile::decodeName(program)
                                    << ":" << qt_error_string(error);
        return false;
    }
    const std::optional<int> status = waitForChild(pid, checkLimit);
    if (!status) {
        qCInfo(lcMeravox).noquote() << "on-device English model check in" << model.folder << "did not finish";
        return false; // not remembered: a stuck check says nothing about the files
    }
    const bool sound = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    if (!sound)
        qCInfo(lcMeravox).noquote() << "on-device English model in" << model.folder << "does not load";
    QMutexLocker guard(&mutex);
    verdicts.insert(key, sound);
    return sound;
}

Result<void, LocalError> PocketSphinxRecognizer::load(const EnglishModel& model)
{
    if (m_decoder && m_decoder->model == model)
        return {};
    m_decoder.reset();
    if (!model.isInstalled())
        return LocalError {LocalError::Kind::unsupportedLocale};
    if (!modelLoadsSafely(model))
        return LocalError {LocalError::Kind::modelUnusable};
    auto decoder = std::make_unique<Decoder>();
    decoder->model = model;
    const ModelPaths paths(model);
    decoder->config = PocketSphinxConfig::make(
        paths.acousticModel.constData(), paths.languageModel.constData(), paths.dictionary.constData());
    if (decoder->config == nullptr)
        return LocalError {LocalError::Kind::modelUnusable};
    decoder->ps = ps_init(decoder->config);
    if (decoder->ps == nullptr)
        return LocalError {LocalError::Kind::modelUnusable};
    // Models for telephone audio (8 kHz) exist; feeding them 16 kHz audio would give nonsense.
    if (cmd_ln_float32_r(decoder->config, "-samprate") != sampleRate)
        return LocalError {LocalError::Kind::noCompatibleFormat};
    m_decoder = std::move(decoder);
    return {};
}

Result<void, LocalError> PocketSphinxRecognizer::check(const EnglishModel& model)
{
    if (m_decoder && m_decoder->model == model)
        return {};
    if (!model.isInstalled())
        return LocalError {LocalError::Kind::unsupportedLocale};
    if (!modelLoadsSafely(model))
        return LocalError {LocalError::Kind::modelUnusable};
    return {};
}

void PocketSphinxRecognizer::unload()
{
    m_decoder.reset();
}

Result<std::vector<RecognizedWord>, LocalError> PocketSphinxRecognizer::recognize(
    const EnglishModel& model, std::span<const qint16> pcm)
{
    if (auto loaded = load(model); !loaded)
        return loaded.error();
    ps_decoder_t* ps = m_decoder->ps;
    if (ps_start_utt(ps) < 0)
        return LocalError {LocalError::Kind::recognitionFailed};
    if (!pcm.empty() && ps_process_raw(ps, pcm.data(), pcm.size(), FALSE, TRUE) < 0) {
        ps_end_utt(ps);
        return LocalError {LocalError::Kind::recognitionFailed};
    }
    if (ps_end_utt(ps) < 0)
        return LocalError {LocalError::Kind::recognitionFailed};

    logmath_t* logmath = ps_get_logmath(ps);
    std::vector<RecognizedWord> words;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg != nullptr; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        const int32 prob = ps_seg_prob(seg, &ascr, &lscr, &lback);
        words.push_back({QString::fromUtf8(ps_seg_word(seg)), logmath_exp(logmath, prob)});
    }
    return words;
}
