// Narrowing the history list with the search field.
#include "app/history/HistorySearch.h"
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Texts of the entries the filter keeps, in the order it returns them.
QStringList shown(const QList<TranscriptionEntry>& entries, const QString& search, const QLocale& locale)
{
    QStringList texts;
    for (const TranscriptionEntry& e : HistorySearch::filter(entries, search, locale))
        texts.append(e.text);
    return texts;
}

} // namespace

TEST(HistorySearch, FiltersByTextIgnoringCaseAndKeepsTheOrder)
{
    TranscriptionEntry withFile = entryAt(QStringLiteral("notes from the meeting"), utc(2025, 5, 1));
    withFile.sourceFileName = QStringLiteral("abc-recording.m4a");
    const QList<TranscriptionEntry> entries = {
        entryAt(QStringLiteral("xyz abc"), utc(2025, 5, 3)),
        entryAt(QStringLiteral("ሰላም ለዓለም"), utc(2025, 5, 2)),
        withFile,
        entryAt(QStringLiteral("ABCDEF"), utc(2025, 4, 30)),
        entryAt(QStringLiteral("kırmızı"), utc(2025, 4, 29)),
        entryAt(QStringLiteral("kirmizi"), utc(2025, 4, 28)),
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // An empty search keeps every entry, and the blank case then uses that list as its
    // expectation.
    const QStringList all = shown(entries, QString(), us);
    ASSERT_EQ(all.size(), entries.size());

    // The search is trimmed and matched case-insensitively against the text only, never the source
    // file name, so recording does not find abc-recording.m4a.
    const struct {
        const char* name;
        QString search;
        QLocale locale;
        QStringList want;
    } cases[] = {
        {"blank", QStringLiteral("  \n "), us, all},
        {"upper finds lower, order kept", QStringLiteral(" ABC "), us,
            {QStringLiteral("xyz abc"), QStringLiteral("ABCDEF")}},
        {"lower finds upper", QStringLiteral("cdE"), us, {QStringLiteral("ABCDEF")}},
        {"Ethiopic", QStringLiteral("ለዓለም"), us, {QStringLiteral("ሰላም ለዓለም")}},
        {"file names are not searched", QStringLiteral("recording"), us, {}},
        {"nothing matches", QStringLiteral("zzz"), us, {}},
        {"dotless capital I in English", QStringLiteral("KIRMIZI"), us, {QStringLiteral("kirmizi")}},
        {"dotless capital I in Turkish", QStringLiteral("KIRMIZI"), turkish, {QStringLiteral("kırmızı")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(entries, c.search, c.locale), c.want) << c.name;
}
