#include "english/PocketSphinxRecognizer.h"

#include "audio/CaptureRate.h"
#include "log/Log.h"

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
#include <cstdlib>
#include <mutex>
#include <optional>
#include <poll.h>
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

// Best-path search is what gives each word a posterior probability. Capping the active HMMs and
// words per frame nearly halves decoding time for about the same word error rate (bench/README.md).
cmd_ln_t* makeConfig(const ModelPaths& paths)
{
    return cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", paths.acousticModel.constData(), "-lm",
        paths.languageModel.constData(), "-dict", paths.dictionary.constData(), "-bestpath", "yes", "-maxhmmpf", "3000",
        "-maxwpf", "10", nullptr);
}

// Runs in the forked child: only the C library, no Qt, then _exit.
[[noreturn]] void checkInChild(const ModelPaths& paths)
{
    // The library's fatal errors call exit(), which would run the parent's exit handlers and
    // static destructors in this copy (removing its files, flushing its buffers twice). Registered
    // last, this handler runs first and leaves at once.
    std::atexit([] { _exit(4); });
    err_set_logfp(nullptr);
    cmd_ln_t* config = makeConfig(paths);
    ps_decoder_t* ps = config != nullptr ? ps_init(config) : nullptr;
    if (ps == nullptr)
        _exit(2);
    // Half a second of quiet noise reaches the acoustic scores, the dictionary and the language
    // model, where damaged files show.
    static std::array<int16, 8000> noise {};
    quint32 state = 12345;
    for (int16& s : noise) {
        state = state * 1664525U + 1013904223U;
        s = static_cast<int16>(static_cast<int>(state >> 20) - 2048);
    }
    if (ps_start_utt(ps) < 0 || ps_process_raw(ps, noise.data(), noise.size(), FALSE, TRUE) < 0 || ps_end_utt(ps) < 0)
        _exit(3);
    int32 score = 0;
    (void)ps_get_hyp(ps, &score);
    for (ps_seg_t* seg = ps_seg_iter(ps); seg != nullptr; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        (void)ps_seg_prob(seg, &ascr, &lscr, &lback);
    }
    _exit(0);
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
    const ModelPaths paths(model);
    const pid_t pid = ::fork();
    if (pid < 0) {
        qCInfo(lcMeravox) << "on-device English model check could not start a process:" << qt_error_string(errno);
        return false;
    }
    if (pid == 0)
        checkInChild(paths);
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
    decoder->config = makeConfig(ModelPaths(model));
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
