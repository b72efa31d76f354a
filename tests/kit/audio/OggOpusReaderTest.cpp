#include "kit/audio/OggOpusReader.h"
#include "kit/audio/OggOpusWriter.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Kind = OggOpusReader::ReadError::Kind;

// A page with any lacing, so that packets can continue across pages.
QByteArray rawPage(
    const std::vector<int>& lacing, const QByteArray& body, qint64 granule, quint32 serial = 7, quint32 sequence = 0)
{
    QByteArray page("OggS\0\0", 6);
    char field[8];
    qToLittleEndian(granule, field);
    page.append(field, 8);
    qToLittleEndian(serial, field);
    page.append(field, 4);
    qToLittleEndian(sequence, field);
    page.append(field, 4);
    page.append(QByteArray(4, '\0'));
    page.append(char(lacing.size()));
    for (const int value : lacing)
        page.append(char(value));
    page.append(body);
    return page;
}

QByteArray pageOf(std::vector<QByteArray> packets, qint64 granule, quint32 serial = 7)
{
    return OggOpusWriter::page(packets, granule, 0, serial, 0);
}

QByteArray head(int channels = 1, int preSkip = 312)
{
    QByteArray h = OggOpusWriter::opusHead(preSkip, 16000);
    h[9] = char(channels);
    return h;
}

QByteArray headers(int channels = 1, int preSkip = 312)
{
    return pageOf({head(channels, preSkip)}, 0) + pageOf({OggOpusWriter::opusTags()}, 0);
}

// TOC 0x08: configuration 1 (SILK NB 20 ms), one frame: 960 samples.
QByteArray audioPacket(int size, char fill = 'p')
{
    QByteArray packet(size, fill);
    packet[0] = char(0x08);
    return packet;
}

struct FailureCase {
    const char* name;
    QByteArray data;
    Kind kind;
};

// Names the case in test output (the default prints its raw bytes).
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseFailures : public testing::TestWithParam<FailureCase> { };

TEST_P(ParseFailures, Fails)
{
    const auto parsed = OggOpusReader::parse(GetParam().data);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(OggOpusReader, ParseFailures,
    testing::Values(FailureCase {"empty", {}, Kind::notOgg},
        FailureCase {"twentySixBytes", headers().first(26), Kind::notOgg},
        FailureCase {"notOggS", "RIFF" + headers().mid(4), Kind::notOgg},
        FailureCase {"tagsFirst", pageOf({OggOpusWriter::opusTags()}, 0) + headers(), Kind::notOpus},
        FailureCase {"shortHead", pageOf({head().first(18)}, 0), Kind::notOpus},
        FailureCase {"wrongMagic", pageOf({"OpusHeaX" + head().mid(8)}, 0), Kind::notOpus},
        FailureCase {"pageWithoutSegments", rawPage({}, {}, 0), Kind::truncated},
        FailureCase {"headContinuesPastEnd", rawPage({255}, QByteArray(255, 'O'), 0), Kind::truncated},
        FailureCase {"headPageCutShort", headers().first(40), Kind::truncated}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(OggOpusReader, HeadersOnlyStreamHasNoPackets)
{
    const auto parsed = OggOpusReader::parse(headers(2, 3840));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->channelCount, 2);
    EXPECT_EQ(parsed->preSkip, 3840);
    EXPECT_TRUE(parsed->packets.empty());
    EXPECT_EQ(parsed->finalGranule, 0);
}

TEST(OggOpusReader, SurroundChannelMapping)
{
    // Three channels in two streams, one of them coupled, mapped 0, 2, 1.
    const QByteArray surround = head(3).first(18)
        + QByteArray::fromHex("0102"
                              "01"
                              "000201");
    const auto parsed = OggOpusReader::parse(pageOf({surround}, 0) + pageOf({OggOpusWriter::opusTags()}, 0));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->channelCount, 3);
    EXPECT_EQ(parsed->mappingFamily, 1);
    EXPECT_EQ(parsed->streamCount, 2);
    EXPECT_EQ(parsed->coupledCount, 1);
    EXPECT_EQ(parsed->channelMapping, QByteArray::fromHex("000201"));
    // Family 0 carries no table.
    EXPECT_TRUE(OggOpusReader::parse(headers(2))->channelMapping.isEmpty());
}

TEST(OggOpusReader, ChannelCountZeroReadsAsOne)
{
    const auto parsed = OggOpusReader::parse(headers(0));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->channelCount, 1);
}

TEST(OggOpusReader, AssemblesPacketsAcrossPagesAndSkipsOtherStreams)
{
    const QByteArray big = audioPacket(600, 'b');
    QByteArray stream = headers();
    stream += pageOf({audioPacket(10, 'a'), QByteArray(), audioPacket(3, 'c')}, 1920);
    stream += pageOf({audioPacket(50, 'x')}, 960, 99); // another logical stream
    // 600 bytes: 255 + 255 on one page (granule -1: nothing completes there), 90 on the next.
    stream += rawPage({255, 255}, big.first(510), -1);
    stream += rawPage({90, 5}, big.mid(510) + audioPacket(5, 'd'), 3840);
    stream += pageOf({audioPacket(7, 'e')}, -1);

    const auto parsed = OggOpusReader::parse(stream);
    ASSERT_TRUE(parsed.ok());
    const std::vector<QByteArray> expected {
        audioPacket(10, 'a'), audioPacket(3, 'c'), big, audioPacket(5, 'd'), audioPacket(7, 'e')};
    EXPECT_EQ(parsed->packets, expected);
    EXPECT_EQ(parsed->finalGranule, 3840);
    EXPECT_EQ(parsed->preSkip, 312);
}

// Damage ends the walk quietly; everything complete before it is kept.
TEST(OggOpusReader, StopsAtDamage)
{
    const QByteArray good = headers() + pageOf({audioPacket(20), audioPacket(20)}, 1920);
    const QByteArray next = pageOf({audioPacket(30)}, 2880);
    QByteArray lyingSegments = next;
    lyingSegments[26] = char(200); // segment table runs past the end
    QByteArray lyingLength = next;
    lyingLength[27] = char(250); // body runs past the end

    for (const QByteArray& tail : {QByteArray("trailing garbage that is not a page"), next.first(next.size() - 1),
             next.first(20), lyingSegments, lyingLength, QByteArray("OggS")}) {
        const auto parsed = OggOpusReader::parse(good + tail);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed->packets.size(), 2u);
        EXPECT_EQ(parsed->finalGranule, 1920);
    }
    // Pages after damage are not found again.
    const auto parsed = OggOpusReader::parse(good + "junk" + next);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->packets.size(), 2u);
}

TEST(OggOpusReader, PacketLimitStillReadsFinalGranule)
{
    QByteArray stream = headers();
    for (int page = 0; page < 10; ++page)
        stream += pageOf({audioPacket(20), audioPacket(20), audioPacket(20)}, (page + 1) * 2880);
    const auto limited = OggOpusReader::parse(stream, 4000);
    ASSERT_TRUE(limited.ok());
    EXPECT_EQ(limited->packets.size(), 5u); // 5 × 960 is the first total to reach 4 000
    EXPECT_EQ(limited->finalGranule, 28800);
    EXPECT_EQ(limited->packetSamples, 30 * 960); // packets past the limit are still counted
    EXPECT_EQ(OggOpusReader::parse(stream)->packets.size(), 30u);
}

TEST(OggOpusReader, PacketsOfNoSamplesOrTooManyBytesAreNotKept)
{
    // Code 3 packets counting zero frames decode to nothing; before, every one was kept without
    // counting toward the limit, so a file of them cost gigabytes.
    const QByteArray sampleless = QByteArray::fromHex("0b00");
    QByteArray stream = headers();
    for (int page = 0; page < 400; ++page)
        stream += pageOf(std::vector<QByteArray>(250, sampleless), 0);
    const auto parsed = OggOpusReader::parse(stream, 4000);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(parsed->packets.empty());

    // One packet continued over pages far beyond the longest valid Opus packet is walked, not kept,
    // and the packets after it still are.
    QByteArray huge = headers();
    const QByteArray body = audioPacket(255 * 255);
    for (int page = 0; page < 8; ++page)
        huge += rawPage(std::vector<int>(255, 255), body, -1);
    huge += rawPage({0}, {}, -1);
    huge += pageOf({audioPacket(3), audioPacket(30)}, 1920);
    const auto walked = OggOpusReader::parse(huge, 48000);
    ASSERT_TRUE(walked.ok());
    ASSERT_EQ(walked->packets.size(), 2u);
    EXPECT_EQ(walked->packets[0].size(), 3);
    EXPECT_EQ(walked->packetSamples, 3 * 960);

    // Kept bytes are bounded too: packets of 120 samples and 6 000 bytes stop well before the
    // sample limit would.
    QByteArray fat = headers();
    QByteArray shortFrame(6000, 'f');
    shortFrame[0] = char(16 << 3);
    for (int page = 0; page < 100; ++page)
        fat += pageOf({shortFrame, shortFrame, shortFrame}, 0);
    const auto bounded = OggOpusReader::parse(fat, 48000);
    ASSERT_TRUE(bounded.ok());
    EXPECT_LT(bounded->packets.size(), 300u);
    EXPECT_LE(qint64(bounded->packets.size()) * 6000, 2 * 48000 + 64 * 1024 + 6000);
    EXPECT_EQ(bounded->packetSamples, 300 * 120);
}

TEST(OggOpusReader, SampleCountFromToc)
{
    struct Case {
        QByteArray packet;
        int samples;
    };
    auto toc = [](int configuration, int code, QByteArray rest = {}) {
        return QByteArray(1, char(configuration << 3 | code)) + rest;
    };
    for (const Case& c :
        {Case {{}, 0}, Case {toc(0, 0), 480}, Case {toc(1, 0), 960}, Case {toc(2, 0), 1920}, Case {toc(3, 0), 2880},
            Case {toc(11, 0), 2880}, Case {toc(12, 0), 480}, Case {toc(13, 0), 960}, Case {toc(15, 0), 960},
            Case {toc(16, 0), 120}, Case {toc(17, 0), 240}, Case {toc(18, 0), 480}, Case {toc(31, 0), 960},
            Case {toc(1, 1), 1920}, Case {toc(16, 2), 240}, Case {toc(16, 3, QByteArray(1, char(0xC5))), 600},
            Case {toc(1, 3), 960}, Case {toc(1, 3, QByteArray(1, char(0))), 0}}) {
        EXPECT_EQ(OggOpusReader::sampleCount(c.packet), c.samples) << c.packet.toHex().toStdString();
    }
}

} // namespace
