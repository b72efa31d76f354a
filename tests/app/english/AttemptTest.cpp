/*
 * Table tests for Attempt::fromWords and LocalEnglishTranscriber::toPcm16. They check which
 * recognised tokens count as spoken words, how the posteriors of those words are averaged, and how
 * float samples become clamped 16-bit PCM.
 */
#include "app/english/Attempt.h"
#include "app/english/LocalEnglishTranscriber.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct WordsCase {
    const char* name;
    std::vector<RecognizedWord> words;
    QString text;
    double confidence;
    int count;
};

TEST(Attempt, keepsSpokenWordsAndAveragesTheirPosteriors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first case only hello (0.9) and world(2) (0.5, its variant suffix dropped) remain,
    // averaging 0.7. In the clamping case 1, 0, 0 and 0.5 over four words give 0.375.
    const std::vector<WordsCase> cases = {
        {"markers and noise dropped, variants reduced",
            {{"<s>", 0.99}, {"hello", 0.9}, {"<sil>", 0.6}, {"world(2)", 0.5}, {"[NOISE]", 0.99}, {"++BREATH++", 1},
                {"</s>", 1}},
            "hello world", 0.7, 2},
        {"only markers", {{"<s>", 1}, {"<sil>", 0.4}, {"[SPEECH]", 0.8}, {"</s>", 1}}, "", 0, 0},
        {"nothing", {}, "", 0, 0},
        {"posteriors clamped to 0…1, NaN counts as 0", {{"one", 1.0001}, {"two", -0.2}, {"three", nan}, {"four", 0.5}},
            "one two three four", 0.375, 4},
        {"apostrophes and variant numbers above 9", {{"don't(12)", 0.4}, {"it's", 0.8}}, "don't it's", 0.6, 2},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Attempt attempt = Attempt::fromWords(c.words);
        EXPECT_EQ(attempt.text, c.text);
        EXPECT_DOUBLE_EQ(attempt.averageConfidence, c.confidence);
        EXPECT_EQ(attempt.tokenCount, c.count);
    }
}

TEST(Attempt, samplesBecomeClampedSixteenBitPcm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> samples = {0.0F, 0.5F, -0.5F, 1.0F, -1.0F, 1.5F, -3.0F, nan, inf, -inf};
    // 0.5 times 32767 is 16383.5, which rounds to 16384. Values at or beyond ±1 become ±32767,
    // never -32768. NaN becomes 0, and infinities clamp.
    const std::vector<qint16> expected = {0, 16384, -16384, 32767, -32767, 32767, -32767, 0, 32767, -32767};
    EXPECT_EQ(LocalEnglishTranscriber::toPcm16(samples), expected);
}

} // namespace
