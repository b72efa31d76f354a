/*
 * Checks AutostartLoginItem, which turns start at login on by writing a desktop entry into the
 * autostart folder under the test home and off by removing it. The status reads the entry back, so
 * a file switched off by Hidden or the GNOME enabled key in its main group counts as not
 * registered. Failures name the file and keep the OS reason in the text, and the Exec line quotes
 * the program path by desktop-entry rules.
 */
#include "TestHome.h"
#include "app/platform/AutostartLoginItem.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(AutostartLoginItem, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    AutostartLoginItem item;
    const QString path = AutostartLoginItem::entryPath();
    // The entry lives in config/autostart under the per-test home, named after the application id.
    EXPECT_EQ(path, TestHome::path() + QStringLiteral("/config/autostart/com.tamsel.meravox.desktop"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_TRUE(item.isEnabled());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    // Exec holds the running binary's own path, which needs no quoting here.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + QLatin1Char('\n')))
        << entry.toStdString();

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // Removing an entry that is already gone still succeeds.
    EXPECT_TRUE(item.unregisterItem());
}

TEST(AutostartLoginItem, AnEntrySwitchedOffByTheDesktopIsNotEnabled)
{
    AutostartLoginItem item;
    ASSERT_TRUE(item.registerItem());
    // Each turn re-registers first, so the entry is rewritten clean and only one switched-off line
    // is tested at a time.
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        ASSERT_TRUE(item.registerItem());
        QFile file(AutostartLoginItem::entryPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(line) + '\n');
        file.close();
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered) << line;
    }
    // The same key in another group says nothing about the entry.
    ASSERT_TRUE(item.registerItem());
    QFile file(AutostartLoginItem::entryPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Hidden under an action group is ignored; only the main group decides the status.
    file.write("[Desktop Action other]\nHidden=true\n");
    file.close();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
}

// The folder or the entry in the way: the error names the file, the switch stays where it was.
TEST(AutostartLoginItem, FailuresSayWhichFileAndWhy)
{
    // Sets English so the descriptions below can be compared word for word.
    SharedStore::setValue(SharedStore::Key::uiLanguage, QStringLiteral("en"));
    InterfaceLanguage::instance().refresh();
    AutostartLoginItem item;
    const QString path = AutostartLoginItem::entryPath();
    const QString folder = QFileInfo(path).absolutePath();

    // A plain file where the autostart folder belongs.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    {
        // Creates an empty plain file where the autostart folder belongs, so the folder cannot be
        // made.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const auto refused = item.registerItem();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LoginItemError::Kind::folderUnavailable);
    EXPECT_EQ(refused.error().description(),
        QStringLiteral("Start at login couldn't be turned on: the folder %1 can't be created.").arg(folder));
    // The failed attempt leaves start at login off.
    EXPECT_FALSE(item.isEnabled());
    // Removes the blocker so the next part can create the folder.
    ASSERT_TRUE(QFile::remove(folder));

    // A folder (not empty, so nothing removes it) where the entry belongs: even root cannot write
    // or remove it as a file.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    const auto unwritable = item.registerItem();
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error().kind, LoginItemError::Kind::writeFailed);
    EXPECT_EQ(unwritable.error().path, path);
    // detail carries the OS reason that the description shows in parentheses.
    EXPECT_FALSE(unwritable.error().detail.isEmpty());
    EXPECT_TRUE(unwritable.error().description().startsWith(
        QStringLiteral("Start at login couldn't be turned on: %1 can't be written (").arg(path)))
        << unwritable.error().description().toStdString();
    const auto unremovable = item.unregisterItem();
    ASSERT_FALSE(unremovable);
    EXPECT_EQ(unremovable.error().kind, LoginItemError::Kind::removeFailed);
    EXPECT_TRUE(unremovable.error().description().startsWith(
        QStringLiteral("Start at login couldn't be turned off: %1 can't be removed (").arg(path)))
        << unremovable.error().description().toStdString();
    // The refused removal left the folder in place.
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A dangling link is an entry of ours to remove.
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/meravox.desktop"), path));
    // Removes the link itself even though its target is missing, so nothing is left at the entry
    // path.
    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST(AutostartLoginItem, ExecValueQuoting)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // A plain path is left bare; a space makes the value quoted; % is doubled into %% whether
    // quoted or not; $ and a double quote inside quotes get a backslash, which the desktop-entry
    // string escaping doubles into two.
    const Case cases[] = {
        {"/usr/bin/meravox", "/usr/bin/meravox"},
        {"/home/a b/meravox", "\"/home/a b/meravox\""},
        {"/opt/100%/meravox", "/opt/100%%/meravox"},
        {"/tmp/x$y/meravox", "\"/tmp/x\\\\$y/meravox\""},
        {"/tmp/q\"t/meravox", "\"/tmp/q\\\\\"t/meravox\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutostartLoginItem::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}
