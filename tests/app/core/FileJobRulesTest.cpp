/*
 * Tests the plain rules in FileJobs: which dropped paths count as audio, how a quota decision
 * follows from balance and length, how times and notes read in English and Amharic, how words are
 * counted, and which temporary copies may be deleted. Most checks are tables run in a loop, with
 * the case attached to any failure. The interface language is switched by writing the SharedStore
 * setting and then refreshing InterfaceLanguage. The removal test builds real files under a
 * temporary root to check that only folders registered with rememberTemporaryFolder are ever
 * cleaned up.
 */
#include "app/core/FileJobs.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

QUrl local(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

void useLanguage(const char* code)
{
    // The setting is written first; refresh then makes InterfaceLanguage pick it up before the
    // next text is built.
    SharedStore::store().setString(SharedStore::Key::uiLanguage.key(), QString::fromLatin1(code));
    InterfaceLanguage::instance().refresh();
}

bool touch(const QString& path)
{
    QFile file(path);
    // True only if the file opened and its single byte was written, so a failed setup shows as a
    // failed assertion.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

TEST(FileJobRules, AcceptsOggByExtensionAndAudioOrVideoByMimeType)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    // The case of the extension does not matter. A name with no extension fails, and so does one
    // ending in a bare dot. A path whose .ogg is on a folder fails too, and so does a second
    // extension after .ogg.
    const Case cases[] = {
        {"/tmp/a.ogg", true},
        {"/tmp/LOUD.OGG", true},
        {"/tmp/voice.Opus", true},
        {"/tmp/x.oga", true},
        {"/tmp/song.mp3", true},
        {"/tmp/memo.M4A", true},
        {"/tmp/clip.flac", true},
        {"/tmp/take.wav", true},
        {"/tmp/lecture.mp4", true},
        {"/tmp/talk.mkv", true},
        {"/tmp/notes.txt", false},
        {"/tmp/photo.png", false},
        {"/tmp/slides.pdf", false},
        {"/tmp/no-extension", false},
        {"/tmp/trailing-dot.", false},
        {"/tmp/folder.ogg/inner", false},
        // Only the extension decides: the content is not read.
        {"/tmp/audio.ogg.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileJobs::isAcceptedAudioFile(local(QString::fromLatin1(c.name))), c.accepted) << c.name;
}

TEST(FileJobRules, AcceptedFilesKeepTheirOrder)
{
    const QList<QUrl> given {local(QStringLiteral("/d/b.mp3")), local(QStringLiteral("/d/readme.txt")),
        local(QStringLiteral("/d/a.OGG")), local(QStringLiteral("/d/c.wav"))};
    // The readme drops out, and the rest keep their given order, including the upper-case .OGG.
    const QList<QUrl> expected {given[0], given[2], given[3]};
    EXPECT_EQ(FileJobs::acceptedAudioFiles(given), expected);
    EXPECT_TRUE(FileJobs::acceptedAudioFiles({local(QStringLiteral("/d/readme.txt"))}).isEmpty());
}

TEST(FileJobRules, QuotaDecision)
{
    using Kind = FileJobs::QuotaDecision::Kind;
    struct Case {
        const char* name;
        bool usesCloud;
        std::optional<qint64> available;
        double fileSeconds;
        FileJobs::QuotaDecision expected;
    };
    // A known balance is read with a one-second margin. A balance of 330 leaves 329 usable, so a
    // 600 s file asks for 329. A balance of 61 covers a 60 s file, but 60 does not and asks for
    // 59. A balance of 1 leaves nothing and refuses. Every job is also capped at 3600 s. With no
    // cloud or an unknown balance, a 7200 s file proceeds for 3600 without asking. With a large
    // balance, the same file asks for 3600.
    const Case cases[] = {
        {"2 h, balance unknown: the first hour without asking", true, std::nullopt, 7200, {Kind::proceed, 3600}},
        {"2 h, English on the device: the first hour", false, 0, 7200, {Kind::proceed, 3600}},
        {"short file, English on the device", false, 0, 42.5, {Kind::proceed, 42.5}},
        {"10 min with 5:30 left asks for 329 s", true, 330, 600, {Kind::ask, 329}},
        {"balance of 1 s is none", true, 1, 10, {Kind::refuse, 0}},
        {"balance of 0", true, 0, 10, {Kind::refuse, 0}},
        {"balance of exactly 2 covers 1 s", true, 2, 1, {Kind::proceed, 1}},
        {"balance of 2 asks for a 1.5 s file", true, 2, 1.5, {Kind::ask, 1}},
        {"balance one more than the file", true, 61, 60, {Kind::proceed, 60}},
        {"balance equal to the file asks", true, 60, 60, {Kind::ask, 59}},
        {"large balance, 2 h file asks for an hour", true, 100000, 7200, {Kind::ask, 3600}},
        {"large balance, exactly an hour", true, 100000, 3600, {Kind::proceed, 3600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileJobs::decideQuota(c.usesCloud, c.available, c.fileSeconds), c.expected) << c.name;
}

TEST(FileJobRules, MinutesSecondsAndNotesInBothLanguages)
{
    struct Time {
        double seconds;
        const char* text;
    };
    // Seconds are cut off, not rounded, so 59.99 gives 0:59. Minutes are never folded into hours,
    // so 3600 gives 60:00. Negative and NaN input both show 0:00.
    const Time times[] = {{0, "0:00"}, {59.99, "0:59"}, {60, "1:00"}, {329, "5:29"}, {600, "10:00"}, {3599.9, "59:59"},
        {3600, "60:00"}, {-3, "0:00"}, {std::numeric_limits<double>::quiet_NaN(), "0:00"}};
    for (const Time& t : times)
        EXPECT_EQ(FileJobs::minutesSeconds(t.seconds), QString::fromLatin1(t.text)) << t.seconds;

    const QStringList names {QStringLiteral("a.m4a"), QStringLiteral("b.mp3")};
    useLanguage("en");
    // partialNote takes the allowed and the whole length in seconds; 329 and 600 show as 5:29 and
    // 10:00.
    EXPECT_EQ(FileJobs::partialNote(329, 600), QStringLiteral("First 5:29 of 10:00"));
    EXPECT_EQ(FileJobs::notAudioNote(), QStringLiteral("That isn't an audio file."));
    // The names are joined with a comma and set inside curly quotes.
    EXPECT_EQ(FileJobs::promiseFailureText(names),
        QStringLiteral("“a.m4a, b.mp3” never arrived from the app it was dragged from."));
    // After the switch to Amharic the same calls give Amharic text with the same numbers, and the
    // names sit in guillemets.
    useLanguage("am");
    EXPECT_EQ(FileJobs::partialNote(329, 600), QStringLiteral("የመጀመሪያው 5:29 ከ10:00"));
    EXPECT_EQ(FileJobs::notAudioNote(), QStringLiteral("ይህ የድምጽ ፋይል አይደለም።"));
    EXPECT_EQ(FileJobs::promiseFailureText(names), QStringLiteral("«a.m4a, b.mp3» ከላኪው መተግበሪያ አልደረሰም።"));
}

TEST(FileJobRules, WordCountSplitsAtSpacesAndLineBreaksOnly)
{
    struct Case {
        QString text;
        int words;
    };
    // Words are split at spaces and at line breaks: LF, VT, FF, CR, NEL, line separator and
    // paragraph separator. Punctuation stays attached to its word, and a tab or a no-break space
    // joins the words on either side.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("   \n\r\n "), 0},
        {QStringLiteral("ሰላም ነው"), 2},
        {QStringLiteral("  two   words  "), 2},
        {QStringLiteral("a\nb\u000Bc\u000Cd\re"), 5},
        {QStringLiteral("a\u0085b\u2028c\u2029d"), 4},
        // A tab and a no-break space are not separators here.
        {QStringLiteral("a\tb c\u00A0d"), 2},
        {QStringLiteral("Hello, world."), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileJobs::wordCount(c.text), c.words) << c.text.toStdString();
}

TEST(FileJobRules, RemovesOnlyCopiesInsideTemporaryDropFolders)
{
    // A real temporary root, so files can actually be created and removed; it is also passed to
    // removeTemporaryCopy with each path.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path();
    QDir(base).mkpath(QStringLiteral("mvx-drop-1"));
    QDir(base).mkpath(QStringLiteral("mvx-drop-2"));
    QDir(base).mkpath(QStringLiteral("music"));
    // A folder carrying the prefix deeper down, which is never registered.
    QDir(base).mkpath(QStringLiteral("home/mvx-drop-mine"));
    const QString alone = base + QStringLiteral("/mvx-drop-1/a.ogg");
    const QString withSibling = base + QStringLiteral("/mvx-drop-2/b.ogg");
    const QString sibling = base + QStringLiteral("/mvx-drop-2/c.ogg");
    const QString user = base + QStringLiteral("/music/d.ogg");
    const QString nested = base + QStringLiteral("/home/mvx-drop-mine/e.ogg");
    for (const QString& path : {alone, withSibling, sibling, user, nested})
        ASSERT_TRUE(touch(path)) << path.toStdString();

    // A folder this process did not make is never ours, whatever its name: the user may have put
    // the file there (mkdir /tmp/mvx-drop-x; cp a.opus /tmp/mvx-drop-x/).
    EXPECT_FALSE(FileJobs::removeTemporaryCopy(local(alone), base));
    EXPECT_TRUE(QFile::exists(alone));
    // Registering makes just these two folders eligible; music and the nested folder stay
    // unregistered.
    FileJobs::rememberTemporaryFolder(base + QStringLiteral("/mvx-drop-1"));
    FileJobs::rememberTemporaryFolder(base + QStringLiteral("/mvx-drop-2"));

    // The last copy takes its folder with it.
    EXPECT_TRUE(FileJobs::removeTemporaryCopy(local(alone), base));
    EXPECT_FALSE(QFile::exists(alone));
    EXPECT_FALSE(QDir(base + QStringLiteral("/mvx-drop-1")).exists());

    // A folder still holding another file stays.
    EXPECT_TRUE(FileJobs::removeTemporaryCopy(local(withSibling), base));
    EXPECT_FALSE(QFile::exists(withSibling));
    EXPECT_TRUE(QFile::exists(sibling));

    // A user's own files are never touched, even in a folder that happens to carry the prefix.
    EXPECT_FALSE(FileJobs::removeTemporaryCopy(local(user), base));
    EXPECT_FALSE(FileJobs::removeTemporaryCopy(local(nested), base));
    EXPECT_TRUE(QFile::exists(user));
    EXPECT_TRUE(QFile::exists(nested));

    // A copy that vanished already is no error.
    EXPECT_TRUE(FileJobs::removeTemporaryCopy(local(withSibling), base));
    // A non-local URL is refused, even with the prefix in its path.
    EXPECT_FALSE(FileJobs::removeTemporaryCopy(QUrl(QStringLiteral("https://example.com/mvx-drop-3/f.ogg")), base));
}
