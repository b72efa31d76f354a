/*
 * Tests that LearnedModelFile::decode accepts JSON with missing optional keys, nulls and unknown
 * keys, and reads contexts and fractional lastSeen values.
 */
#include "kit/text/LearnedModelFile.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace LearnedCorrections;

namespace {

TEST(LearnedModelFile, LenientReadingOfOptionalKeys)
{
    struct Case {
        QByteArray json;
        qint64 version;
        qsizetype pairs;
    };
    const Case cases[] = {
        {"{}", 0, 0},
        {R"({"version":null,"pairs":null})", 0, 0},
        {R"({"version":3,"pairs":[],"other":true})", 3, 0},
        {R"({"version":2.0,"pairs":[{"wrong":"a","right":"b","contexts":[{"prev":null},{"next":"n","x":1}],)"
         R"("count":5,"lastSeen":-3.5,"extra":[]}]})",
            2, 1},
    };
    // A missing or null version reads as 0 and missing or null pairs as none; a version of 2.0
    // counts as the integer 2.
    for (const Case& c : cases) {
        const auto model = LearnedModelFile::decode(c.json);
        ASSERT_TRUE(model) << c.json.constData();
        EXPECT_EQ(model->version, c.version);
        EXPECT_EQ(model->pairs.size(), c.pairs);
    }
    const auto model = LearnedModelFile::decode(cases[3].json);
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // {"prev":null} gives a context with neither word, and the unknown key "x" is ignored.
    EXPECT_EQ(model->pairs[0].contexts, (QList<Context> {{}, {std::nullopt, QStringLiteral("n")}}));
    // A lastSeen of -3.5 means seconds before the 2001 epoch, kept to the millisecond.
    EXPECT_EQ(model->pairs[0].lastSeen, reference.addMSecs(-3500));
}

} // namespace
