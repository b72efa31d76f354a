#include "app/audio/ffmpeg/FfmpegModule.h"

#include "app/audio/ffmpeg/FfmpegDecoding.h"
#include "kit/log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include <dlfcn.h>

namespace {

std::atomic<const FfmpegDecoding::Functions*> loaded {nullptr};

#ifdef MERAVOX_FFMPEG_LINKED
// Builds that compile the decoding in (the fuzzers) need no module.
const FfmpegDecoding::Functions* load()
{
    return meravox_ffmpeg_functions();
}
#else
// Beside the program, as $ORIGIN would find it: bin/../lib/meravox/modules wherever Meravox is installed
// and in the build tree (whose tests/ and bench/ sit beside bin/ too).
QString modulePath()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    return QFileInfo(program.canonicalFilePath())
        .dir()
        .filePath(QStringLiteral("../lib/meravox/modules/meravox-ffmpeg.so"));
}

const FfmpegDecoding::Functions* load()
{
    const QString path = modulePath();
    // Never unloaded: decoders may keep FFmpeg's tables for the rest of the run.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcMeravox).noquote() << "cannot load the FFmpeg module:" << QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    using Entry = const FfmpegDecoding::Functions* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "meravox_ffmpeg_functions"));
    const FfmpegDecoding::Functions* functions = entry ? entry() : nullptr;
    if (!functions || functions->version != FfmpegDecoding::version) {
        qCWarning(lcMeravox).noquote() << "the FFmpeg module at" << path << "is from another build";
        return nullptr;
    }
    return functions;
}
#endif

const FfmpegDecoding::Functions* functions()
{
    static std::once_flag once;
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}

DecodeError unreadable(const QString& path)
{
    return {DecodeError::Kind::unreadable, QFileInfo(path).fileName()};
}

} // namespace

namespace FfmpegModule {

Result<double, DecodeError> duration(const QString& path, std::chrono::milliseconds budget)
{
    const FfmpegDecoding::Functions* f = functions();
    if (!f)
        return unreadable(path);
    return f->duration(path, budget);
}

Result<std::vector<float>, DecodeError> decode(const QString& path, double seconds, std::chrono::milliseconds budget)
{
    const FfmpegDecoding::Functions* f = functions();
    if (!f)
        return unreadable(path);
    return f->decode(path, seconds, budget);
}

bool isLoaded()
{
    return loaded.load() != nullptr;
}

} // namespace FfmpegModule
