/*
 * Checks OggOpusWriter's CRC, its two header packets, and how assemble lays packets out into Ogg
 * pages. streamOf fills StreamParameters and calls assemble. OggTestPages::split parses the bytes
 * back into pages exposing raw bytes, lacing, packets, granule, sequence, serial and header type.
 * Most tests therefore assert on parsed fields; the header-page test compares raw bytes.
 */
#include "kit/audio/OggOpusWriter.h"
#include "OggTestPages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The fill byte cycles through 'a' to 'z', so neighbouring packets differ and a wrong packet
// boundary shows up in comparisons.
std::vector<QByteArray> packetsOfSize(int count, int size)
{
    std::vector<QByteArray> packets;
    for (int i = 0; i < count; ++i)
        packets.push_back(QByteArray(size, char('a' + i % 26)));
    return packets;
}

// The default serial 0x1234 is what EveryPageChecksumVerifies expects on every page.
QByteArray streamOf(
    const std::vector<QByteArray>& packets, qint64 inputLength, int preSkip = 312, quint32 serial = 0x1234)
{
    OggOpusWriter::StreamParameters parameters;
    parameters.preSkip = preSkip;
    parameters.inputLength = inputLength;
    parameters.serial = serial;
    return OggOpusWriter::assemble(packets, parameters);
}

TEST(OggOpusWriter, ChecksumIsOggCrc)
{
    // CRC-32 with polynomial 0x04C11DB7, initial 0, no reflection, no final inversion.
    EXPECT_EQ(OggOpusWriter::checksum("123456789"), 0x89A1897Fu);
    // With initial value 0, empty input leaves the register at 0.
    EXPECT_EQ(OggOpusWriter::checksum(""), 0u);
    // With zero start and no reflection, the single byte 0x01 shifts out to exactly the
    // polynomial, pinning the bit order.
    EXPECT_EQ(OggOpusWriter::checksum(QByteArray(1, '\x01')), 0x04C11DB7u);
}

TEST(OggOpusWriter, HeaderPackets)
{
    EXPECT_EQ(OggOpusWriter::opusHead(312, 16000), QByteArray::fromHex("4f7075734865616401013801803e0000000000"));
    // A negative pre-skip becomes 0 in the two little-endian bytes at offset 10.
    EXPECT_EQ(OggOpusWriter::opusHead(-5, 16000).mid(10, 2), QByteArray::fromHex("0000"));
    // A pre-skip above 65 535 saturates to ffff, followed by the 48 000 rate as four little-endian
    // bytes.
    EXPECT_EQ(OggOpusWriter::opusHead(70000, 48000).mid(10, 6), QByteArray::fromHex("ffff80bb0000"));
    // 23 bytes: the 8-byte magic, vendor length 7, the 7-byte vendor string, then a zero comment
    // count.
    EXPECT_EQ(OggOpusWriter::opusTags(), QByteArray("OpusTags\x07\0\0\0Meravox\0\0\0\0", 23));
}

TEST(OggOpusWriter, HeaderPagesAreByteExact)
{
    const QByteArray stream = streamOf(packetsOfSize(3, 40), 2000, 312, 0xA1B2C3D4);
    const auto pages = OggTestPages::split(stream);
    ASSERT_EQ(pages.size(), 3u);
    // Each header page is 27 fixed bytes plus one lacing value plus its packet: 27 + 1 + 19 = 47
    // and 27 + 1 + 23 = 51.
    ASSERT_EQ(pages[0].raw.size(), 47);
    ASSERT_EQ(pages[1].raw.size(), 51);
    // Everything but the checksum, then the checksum on its own.
    EXPECT_EQ(pages[0].raw.first(22),
        QByteArray::fromHex("4f676753"
                            "00"
                            "02"
                            "0000000000000000"
                            "d4c3b2a1"
                            "00000000"));
    EXPECT_EQ(pages[0].raw.mid(26), QByteArray::fromHex("01134f7075734865616401013801803e0000000000"));
    EXPECT_EQ(pages[1].raw.first(22),
        QByteArray::fromHex("4f676753"
                            "00"
                            "00"
                            "0000000000000000"
                            "d4c3b2a1"
                            "01000000"));
    EXPECT_EQ(pages[1].raw.mid(26, 2), QByteArray::fromHex("0117"));
    EXPECT_EQ(pages[1].packets, std::vector<QByteArray> {OggOpusWriter::opusTags()});
}

// 120 packets at 50 per page give data pages of 50, 50 and 20, plus the two header pages, 5 in
// all.
TEST(OggOpusWriter, EveryPageChecksumVerifies)
{
    const QByteArray stream = streamOf(packetsOfSize(120, 77), 120 * 960);
    const auto pages = OggTestPages::split(stream);
    ASSERT_EQ(pages.size(), 5u);
    qsizetype total = 0;
    for (const auto& page : pages) {
        QByteArray zeroed = page.raw;
        // Bytes 22 to 25 hold the checksum, which is computed with that field zeroed.
        zeroed.replace(22, 4, QByteArray(4, '\0'));
        EXPECT_EQ(OggOpusWriter::checksum(zeroed), page.checksum) << "page " << page.sequence;
        EXPECT_EQ(page.serial, 0x1234u);
        EXPECT_EQ(page.version, 0);
        total += page.raw.size();
    }
    // The pages' sizes summing to the stream size shows split consumed every byte, with no gap or
    // trailing data.
    EXPECT_EQ(total, stream.size());
    // A flipped byte anywhere in a page changes its checksum.
    QByteArray damaged = pages[3].raw;
    damaged[40] = char(damaged[40] ^ 0x10);
    damaged.replace(22, 4, QByteArray(4, '\0'));
    EXPECT_NE(OggOpusWriter::checksum(damaged), pages[3].checksum);
}

TEST(OggOpusWriter, Lacing)
{
    struct Case {
        int length;
        std::vector<int> lacing;
    };
    // A length that is a multiple of 255 needs a final 0 to end the packet, so 510 takes three
    // values and 1 275 takes six.
    for (const Case& c : {Case {0, {0}}, Case {1, {1}}, Case {254, {254}}, Case {255, {255, 0}}, Case {300, {255, 45}},
             Case {510, {255, 255, 0}}, Case {1275, {255, 255, 255, 255, 255, 0}}}) {
        const QByteArray packet(c.length, 'x');
        const auto pages = OggTestPages::split(OggOpusWriter::page(std::span(&packet, 1), 7, 0, 1, 2));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].lacing, c.lacing) << c.length;
        ASSERT_EQ(pages[0].packets.size(), 1u);
        EXPECT_EQ(pages[0].packets[0], packet);
        EXPECT_EQ(pages[0].granule, 7);
        EXPECT_EQ(pages[0].sequence, 2u);
    }
}

struct PagingCase {
    const char* name;
    int packets;
    int packetSize;
    qint64 inputLength;
    std::vector<int> packetsPerPage;
    std::vector<qint64> granules;
};

// Names the case in test output (the default prints its raw bytes).
void PrintTo(const PagingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Paging : public testing::TestWithParam<PagingCase> { };

TEST_P(Paging, DataPagesFilledAndNumbered)
{
    const PagingCase& c = GetParam();
    const auto pages = OggTestPages::split(streamOf(packetsOfSize(c.packets, c.packetSize), c.inputLength));
    ASSERT_EQ(pages.size(), 2 + c.packetsPerPage.size());
    EXPECT_EQ(pages[0].headerType, 2);
    EXPECT_EQ(pages[1].headerType, 0);
    for (size_t i = 0; i < c.packetsPerPage.size(); ++i) {
        const auto& page = pages[2 + i];
        EXPECT_EQ(page.sequence, 2 + i);
        EXPECT_EQ(int(page.packets.size()), c.packetsPerPage[i]) << "page " << page.sequence;
        EXPECT_EQ(page.granule, c.granules[i]) << "page " << page.sequence;
        // Header type 4 marks only the last data page; the first header page alone carries 2.
        EXPECT_EQ(page.headerType, i + 1 == c.packetsPerPage.size() ? 4 : 0) << "page " << page.sequence;
        EXPECT_LE(page.lacing.size(), 255u);
    }
}

// The last granule is min(312 + inputLength, packets × 960): for fiftyOnePackets min(48 312, 48
// 960) = 48 312; for lastGranuleCappedByPackets min(49 272, 48 960) = 48 960; for hundredPackets
// 312 + 95 500 = 95 812.
INSTANTIATE_TEST_SUITE_P(OggOpusWriter, Paging,
    testing::Values(
        // One second: the last granule is min(312 + 48 000, 50 × 960).
        PagingCase {"fiftyPacketsOnePage", 50, 60, 48000, {50}, {48000}},
        PagingCase {"fiftyOnePackets", 51, 60, 48000, {50, 1}, {48000, 48312}},
        PagingCase {"lastGranuleCappedByPackets", 51, 60, 48960, {50, 1}, {48000, 48960}},
        PagingCase {"hundredPackets", 100, 3, 96000 - 500, {50, 50}, {48000, 95812}},
        // 1 275-byte packets take 6 lacing values: 42 fill 252, the 43rd would reach 258.
        PagingCase {"largePacketsByLacing", 43, 1275, 43 * 960, {42, 1}, {42 * 960, 43 * 960}},
        // 254-byte packets take one value each, so the count limit binds first.
        PagingCase {"smallPacketsByCount", 60, 254, 60 * 960, {50, 10}, {48000, 60 * 960}},
        // 255-byte packets take two values: 127 would be 254, the 128th reaches 256, but 50 binds first.
        PagingCase {"twoValuePackets", 51, 255, 51 * 960, {50, 1}, {48000, 51 * 960}}),
    [](const testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

TEST(OggOpusWriter, LacingLimitWithoutCountLimit)
{
    OggOpusWriter::StreamParameters parameters;
    // Raising the packet count limit to 1 000 leaves only the 255-value lacing limit, so 200
    // packets split 127 then 73.
    parameters.maxPacketsPerPage = 1000;
    parameters.inputLength = 200 * 960;
    const auto pages = OggTestPages::split(OggOpusWriter::assemble(packetsOfSize(200, 255), parameters));
    // Two values per packet: 127 packets use 254, the 128th would reach 256.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[2].packets.size(), 127u);
    EXPECT_EQ(pages[2].lacing.size(), 254u);
    EXPECT_EQ(pages[3].packets.size(), 73u);
}

} // namespace
