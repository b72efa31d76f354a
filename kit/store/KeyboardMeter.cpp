/*
 * Writes and reads the meter file as packed little-endian floats, and removes the file together
 * with the store's meter key.
 */
#include "kit/store/KeyboardMeter.h"

#include "kit/store/SharedStore.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace KeyboardMeter {

QString filePath()
{
    return SharedStore::sharedFolder() + QLatin1Char('/') + QLatin1String(fileName);
}

bool write(float level, const QList<float>& bands)
{
    // NaN is mapped to 0 first because it would survive std::clamp. The bands are written as
    // given, without clamping.
    const float clamped = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    QByteArray bytes;
    // One float for the level plus one per band: 3 bands make 16 bytes.
    bytes.resize((bands.size() + 1) * qsizetype(sizeof(float)));
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian(clamped, out);
    for (qsizetype i = 0; i < bands.size(); ++i)
        qToLittleEndian(bands[i], out + (i + 1) * sizeof(float));
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

Reading read()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < qsizetype(sizeof(float)))
        return {};
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    Reading reading;
    reading.level = qFromLittleEndian<float>(in);
    // Trailing bytes short of a whole float are ignored: a 14-byte file reads as the level and two
    // bands.
    const qsizetype count = bytes.size() / qsizetype(sizeof(float));
    for (qsizetype i = 1; i < count; ++i)
        reading.bands.append(qFromLittleEndian<float>(in + i * sizeof(float)));
    return reading;
}

void remove()
{
    QFile::remove(filePath());
    SharedStore::remove(SharedStore::Key::keyboardMeter);
}

} // namespace KeyboardMeter
