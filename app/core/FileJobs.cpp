/*
 * Helpers for file jobs: deciding from a name alone whether a dropped file is audio or video,
 * splitting the remaining quota into proceed, ask or refuse, formatting the notes and counting
 * words, and removing temporary copies only inside folders registered with
 * rememberTemporaryFolder. That set of folders is shared between threads under a mutex.
 */
#include "app/core/FileJobs.h"

#include "app/audio/AudioFileDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace FileJobs {

QString fileName(const QUrl& url)
{
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.fileName();
}

bool isAudioOrVideo(const QMimeType& type)
{
    const auto matches = [](const QString& name) {
        return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"));
    };
    if (matches(type.name()))
        return true;
    // A type whose own name is neither audio/ nor video/ still counts when one of its ancestors
    // is.
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(), matches);
}

bool isAcceptedAudioFile(const QUrl& url)
{
    const QString name = fileName(url);
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot or a trailing dot means no extension, as in "README" or "notes.", and such a name is
    // refused.
    if (dot < 0 || dot == name.size() - 1)
        return false;
    if (AudioFileDecoder::usesOggPath(name))
        return true;
    const QString extension = name.mid(dot + 1).toLower();
    // The type comes from the extension alone: the file may not have arrived yet.
    static const QMimeDatabase database;
    // A made-up name carrying only the extension, such as "file.m4a", keeps the lookup from
    // reading any file content.
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("file.") + extension);
    return std::any_of(types.begin(), types.end(), isAudioOrVideo);
}

QList<QUrl> acceptedAudioFiles(const QList<QUrl>& urls)
{
    QList<QUrl> accepted;
    std::copy_if(urls.begin(), urls.end(), std::back_inserter(accepted), isAcceptedAudioFile);
    return accepted;
}

QuotaDecision decideQuota(bool usesCloud, std::optional<qint64> availableSeconds, double fileSeconds)
{
    using Kind = QuotaDecision::Kind;
    // Without the cloud or a known balance the file proceeds, capped at the longest portion.
    if (!usesCloud || !availableSeconds)
        return {Kind::proceed, std::min(longestPortionSeconds, fileSeconds)};
    const double available = double(*availableSeconds);
    if (available < smallestBalanceSeconds)
        return {Kind::refuse, 0};
    // One second of the balance is held back: with 100 s left, a 120 s file and a larger longest
    // portion, the budget is 99 s and the user is asked about those.
    const double budget = std::min(longestPortionSeconds, available - 1);
    if (budget >= fileSeconds)
        return {Kind::proceed, fileSeconds};
    return {Kind::ask, budget};
}

QString minutesSeconds(double seconds)
{
    // Non-finite or negative input shows as 0:00; 754.9 s floors to 754 and shows as 12:34.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString partialNote(double allowedSeconds, double fileSeconds)
{
    return QCoreApplication::translate("FileJobs", "First %1 of %2")
        .arg(minutesSeconds(allowedSeconds), minutesSeconds(fileSeconds));
}

QString notAudioNote()
{
    return QCoreApplication::translate("FileJobs", "That isn't an audio file.");
}

QString promiseFailureText(const QStringList& names)
{
    return QCoreApplication::translate("FileJobs", "“%1” never arrived from the app it was dragged from.")
        .arg(names.join(QStringLiteral(", ")));
}

int wordCount(const QString& text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only space, line feed through carriage return, NEL and the Unicode line and paragraph
        // separators split words; any other character joins the current word.
        const bool separator = u == 0x20 || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (separator) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

namespace {
QMutex foldersMutex;
QSet<QString>& ourFolders()
{
    static QSet<QString> folders;
    return folders;
}
} // namespace

void rememberTemporaryFolder(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A folder that cannot be resolved, such as a missing one, is never registered.
    if (canonical.isEmpty())
        return;
    QMutexLocker guard(&foldersMutex);
    ourFolders().insert(canonical);
}

bool removeTemporaryCopy(const QUrl& url, const QString& temporaryRoot)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo file(url.toLocalFile());
    const QFileInfo folder(file.absolutePath());
    if (!folder.fileName().startsWith(QLatin1String(temporaryFolderPrefix)))
        return false;
    const QString root = QFileInfo(temporaryRoot.isEmpty() ? QDir::tempPath() : temporaryRoot).canonicalFilePath();
    const QString parent = QFileInfo(folder.absolutePath()).canonicalFilePath();
    // The folder's parent must be the temporary root itself, so folders nested deeper are refused.
    if (root.isEmpty() || parent != root)
        return false;
    const QString ours = folder.canonicalFilePath();
    {
        QMutexLocker guard(&foldersMutex);
        if (ours.isEmpty() || !ourFolders().contains(ours))
            return false;
    }
    QFile::remove(file.absoluteFilePath());
    QDir dir(folder.absoluteFilePath());
    // The folder and its entry in the set go only once the folder is empty, so other copies in it
    // can still be removed later.
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        && dir.rmdir(dir.absolutePath())) {
        QMutexLocker guard(&foldersMutex);
        ourFolders().remove(ours);
    }
    // True once the folder qualified, whether or not the file or folder was actually deleted.
    return true;
}

} // namespace FileJobs
