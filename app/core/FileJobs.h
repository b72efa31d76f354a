#pragma once

#include <QList>
#include <QMimeType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The rules of file jobs that need no session: which files are taken, how much of a file the
// daily allowance lets through, the texts shown afterwards and the clean-up of received copies.
namespace FileJobs {

// A file job transcribes at most this much of the start of a file.
inline constexpr double longestPortionSeconds = 3600.0;
// A balance below this counts as none.
inline constexpr double smallestBalanceSeconds = 2.0;
// Files up to this long may first be tried in English on this computer.
inline constexpr double englishFirstLimitSeconds = 120.0;
// Folders the drop handler creates for files fetched from other applications.
inline constexpr char temporaryFolderPrefix[] = "mvx-drop-";

// A MIME type that is, or inherits, audio/* or video/*.
bool isAudioOrVideo(const QMimeType& type);
// The last component of a file's path (or of a URL's path).
QString fileName(const QUrl& url);
// Ogg, Opus and OGA in any letter case; otherwise an extension whose MIME type is audio or video.
bool isAcceptedAudioFile(const QUrl& url);
// The accepted files, in the order given.
QList<QUrl> acceptedAudioFiles(const QList<QUrl>& urls);

struct QuotaDecision {
    enum class Kind { proceed, refuse, ask };
    Kind kind = Kind::proceed;
    // proceed: the seconds to transcribe; ask: the seconds the allowance covers; refuse: 0.
    double seconds = 0;

    bool operator==(const QuotaDecision&) const = default;
};

// availableSeconds is absent when today's balance is unknown.
QuotaDecision decideQuota(bool usesCloud, std::optional<qint64> availableSeconds, double fileSeconds);

// "m:ss" of the whole seconds of x (rounded down; negative or NaN reads as 0).
QString minutesSeconds(double seconds);
// The note after a partial transcription: "First 5:29 of 10:00".
QString partialNote(double allowedSeconds, double fileSeconds);
QString notAudioNote();
// Files promised by another application that never arrived.
QString promiseFailureText(const QStringList& names);

// Pieces left after splitting at spaces and line breaks, empty pieces omitted.
int wordCount(const QString& text);

// Records a folder this process created for copies it received. Only files in such a folder are
// ever removed: a path alone (a folder of the user's named mvx-drop-…) never makes a file ours.
void rememberTemporaryFolder(const QString& path);

// Deletes a received copy and then its folder once empty, but only for a file whose folder this
// process created (rememberTemporaryFolder), is named mvx-drop-… and lies directly in
// temporaryRoot: a user's own file is never touched. True when the file was a temporary copy
// (whether or not deleting it worked).
bool removeTemporaryCopy(const QUrl& url, const QString& temporaryRoot = QString());

} // namespace FileJobs
