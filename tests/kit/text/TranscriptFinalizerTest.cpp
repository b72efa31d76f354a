/*
 * Tests TranscriptFinalizer::finalize, which chooses the corrected transcript when it holds
 * anything besides white space and the raw one otherwise. It then passes the chosen text to a
 * deliver callback and returns the callback's result.
 */
#include "kit/text/TranscriptFinalizer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One finalize input, raw and optional corrected text, with the text expected to reach the
// callback.
struct Case {
    const char* name;
    QString raw;
    std::optional<QString> corrected;
    QString expected;
};

} // namespace

TEST(TranscriptFinalizer, ChoosesCorrectedOnlyWhenItHasText)
{
    // Neither text is trimmed. No-break, line, paragraph and ideographic spaces and U+0085 count
    // as white space; the zero-width space does not.
    const Case cases[] = {
        {"no corrected text keeps raw with its own spaces", QStringLiteral("  ሰላም ዓለም\n"), std::nullopt,
            QStringLiteral("  ሰላም ዓለም\n")},
        {"empty corrected text", QStringLiteral("raw"), QString(), QStringLiteral("raw")},
        {"only spaces, tabs and line breaks", QStringLiteral("raw"), QStringLiteral(" \t\r\n \n"),
            QStringLiteral("raw")},
        {"Unicode spaces and separators", QStringLiteral("raw"), QStringLiteral("\u00a0\u2028\u2029\u3000\u0085"),
            QStringLiteral("raw")},
        {"corrected keeps its surrounding spaces", QStringLiteral("raw"), QStringLiteral("  ሰላም፣ ዓለም።\n"),
            QStringLiteral("  ሰላም፣ ዓለም።\n")},
        {"empty raw is not tested", QString(), QStringLiteral("Hello."), QStringLiteral("Hello.")},
        {"a zero-width space is not white space", QStringLiteral("raw"), QStringLiteral("\u200b"),
            QStringLiteral("\u200b")},
    };
    for (const Case& c : cases) {
        // The identity callback makes finalize return the chosen text itself.
        const QString chosen = TranscriptFinalizer::finalize(c.raw, c.corrected, [](const QString& s) { return s; });
        EXPECT_EQ(chosen, c.expected) << c.name;
    }
}

TEST(TranscriptFinalizer, CallsDeliverOnceAndReturnsItsResult)
{
    // Covers no corrected text, white space only and real text; each path must call deliver
    // exactly once.
    for (const std::optional<QString>& corrected : {std::optional<QString>(), std::optional<QString>(QString(" ")),
             std::optional<QString>(QStringLiteral("fixed"))}) {
        int calls = 0;
        QString seen;
        auto result = TranscriptFinalizer::finalize(QStringLiteral("raw"), corrected, [&](const QString& s) {
            ++calls;
            seen = s;
            // A move-only result, so finalize has to hand the callback's return value back without
            // copying it.
            return std::make_unique<qsizetype>(s.size());
        });
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, seen.size());
    }
}
