// Measuring and decoding a file of any bytes, under each extension that picks a decoder path:
// no crash, no hang past the deadline, no more samples than asked for.
#include "app/audio/AudioFileDecoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir folder;
    static const char* const extensions[] = {"opus", "ogg", "wav", "mp3", "flac", "m4a", "webm", "aiff"};
    const QString path = folder.filePath(QStringLiteral("input.") + QLatin1String(extensions[data[0] % 8]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const auto seconds = AudioFileDecoder::durationOfFile(path);
    if (seconds && !(*seconds >= 0))
        std::abort();
    const auto samples = AudioFileDecoder::decodeFileWithin(path, 2.0, std::chrono::seconds(2));
    if (samples && samples->size() > 32000)
        std::abort();
    QFile::remove(path);
    return 0;
}
