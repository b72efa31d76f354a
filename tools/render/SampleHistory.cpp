/*
 * Builds a fixed history of eleven entries whose times are counted back from a given moment, and
 * can store it as a history file so a render run reads it in place of the user's. entries turns
 * each sample row into a TranscriptionEntry and sorts the list newest first. write encodes that
 * list and saves it in one step.
 */
#include "SampleHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace SampleHistory {

QList<TranscriptionEntry> entries(const QDateTime& now)
{
    using Lane = TranscriptionEntry::Lane;
    // One row per entry: its age in days and minutes, the text, the seconds, the lane, and a file
    // name that is null when no file is named.
    struct Sample {
        int daysAgo;
        int minutesAgo;
        const char* text;
        double seconds;
        std::optional<Lane> lane;
        const char* file;
    };
    // Every day from four days ago to today (the streak), and a few earlier ones.
    const Sample samples[] = {
        {0, 20, "ሰላም ውድ ጓደኛዬ፣ ነገ ከሰዓት በኋላ ስብሰባችን በሦስት ሰዓት ይጀምራል። እባክህ ሪፖርቱን ይዘህ ና።", 9.5, Lane::cloud, nullptr},
        {0, 95, "Remind me to send the invoice to Hana before Friday and book the meeting room for Monday.", 6.0,
            Lane::localEnglish, nullptr},
        {1, 40, "የዛሬው ቃለ መጠይቅ በጣም ጥሩ ነበር። ስለ ግብርና ፕሮጀክቱ ሰፊ ውይይት አድርገናል፤ ቀጣዩ እርምጃ የመስክ ጉብኝት ነው።", 14.0, Lane::cloud,
            "ቃለ-መጠይቅ-ከአቶ-ተስፋዬ-ጋር-የግብርና-ፕሮጀክት-ውይይት-ሙሉ-ቅጂ.m4a"},
        {1, 300, "Thanks for the quick reply. The draft looks good; I added two comments on the budget section.", 7.0,
            Lane::localEnglish, nullptr},
        {2, 60, "እንኳን ለአዲሱ ዓመት በሰላም አደረሳችሁ! መልካም በዓል ይሁንላችሁ።", 4.0, Lane::cloud, nullptr},
        {2, 200, "ለቤተሰብ ስብሰባ የሚያስፈልጉ ነገሮች፦ ዳቦ፣ ቡና፣ ስኳር እና ፍራፍሬ። ቅዳሜ ጠዋት ገበያ እንሄዳለን።", 8.0, Lane::cloud, nullptr},
        {3, 120, "Meeting notes: ship the beta next week, fix the login bug first, and ask design for new icons.", 8.5,
            Lane::cloud, nullptr},
        {4, 30, "ውድ ደንበኞቻችን፣ አገልግሎታችን ከሰኞ ጀምሮ በአዲሱ አድራሻችን ይሰጣል። ስለ ትዕግስታችሁ እናመሰግናለን።", 11.0, Lane::cloud,
            "announcement.ogg"},
        {7, 50, "Call the bank about the transfer and update the shared spreadsheet with this month's numbers.", 6.5,
            Lane::localEnglish, nullptr},
        {9, 80, "የልጆች ትምህርት ቤት ስብሰባ ረቡዕ ከጠዋቱ ሁለት ሰዓት ላይ ነው።", 5.0, Lane::cloud, nullptr},
        {12, 15, "ሰላም ለሁላችሁ፣ ዛሬ ስለ አማርኛ ቋንቋ ቴክኖሎጂ እንነጋገራለን። በተለይ የድምፅ ወደ ጽሑፍ መቀየሪያዎች እንዴት እንደሚሠሩ እናያለን።", 16.0,
            Lane::cloud, "lecture-week-3.wav"},
    };
    QList<TranscriptionEntry> list;
    for (const Sample& s : samples) {
        // Days are taken off first, then minutes, so {1, 300} lands one day and five hours before
        // now.
        const QDateTime at = now.addDays(-s.daysAgo).addSecs(-60 * qint64(s.minutesAgo));
        list.append(TranscriptionEntry::make(QString::fromUtf8(s.text), s.seconds, s.lane,
            s.file != nullptr ? std::optional(QString::fromUtf8(s.file)) : std::nullopt, at));
    }
    // The table is already close to newest first, but the sort guarantees that order whatever the
    // rows say. Because the sort is stable, rows with equal timestamps keep their table order.
    std::stable_sort(list.begin(), list.end(),
        [](const TranscriptionEntry& a, const TranscriptionEntry& b) { return a.timestamp > b.timestamp; });
    return list;
}

bool write(const QString& path, const QDateTime& now)
{
    const std::optional<QByteArray> json = TranscriptionEntry::encodeList(entries(now));
    if (!json)
        return false;
    // The parent folder is made first; its result is not checked here, since a missing folder
    // shows up when open fails.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only at commit. A failed open or a
    // short write therefore never leaves a half-written history behind.
    return file.open(QIODevice::WriteOnly) && file.write(*json) == json->size() && file.commit();
}

} // namespace SampleHistory
