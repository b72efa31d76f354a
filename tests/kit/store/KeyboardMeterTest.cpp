#include "kit/store/KeyboardMeter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

TEST(KeyboardMeter, RoundTripAndShortFiles)
{
    const QList<float> bands {0.25f, 0.5f, 1.0f};
    ASSERT_TRUE(KeyboardMeter::write(1.7f, bands));
    QFile file(KeyboardMeter::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(bytes.size(), 16);
    // Little-endian float32, level clamped to 1.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0000803f"));
    auto reading = KeyboardMeter::read();
    EXPECT_EQ(reading.level, 1.0f);
    EXPECT_EQ(reading.bands, bands);

    ASSERT_TRUE(KeyboardMeter::write(std::numeric_limits<float>::quiet_NaN(), {}));
    EXPECT_EQ(KeyboardMeter::read().level, 0.0f);
    ASSERT_TRUE(KeyboardMeter::write(-2.0f, {}));
    EXPECT_EQ(KeyboardMeter::read().level, 0.0f);

    for (const QByteArray& shortContent : {QByteArray(), QByteArray("\x01\x02\x03", 3)}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(shortContent);
        file.close();
        reading = KeyboardMeter::read();
        EXPECT_EQ(reading.level, 0.0f);
        EXPECT_TRUE(reading.bands.isEmpty());
    }
    QFile::remove(KeyboardMeter::filePath());
    EXPECT_TRUE(KeyboardMeter::read().bands.isEmpty());
}
