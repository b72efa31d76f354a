#include "TestHome.h"
#include "platform/AutostartLoginItem.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

TEST(AutostartLoginItem, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    AutostartLoginItem item;
    const QString path = AutostartLoginItem::entryPath();
    EXPECT_EQ(path, TestHome::path() + QStringLiteral("/config/autostart/com.tamsel.meravox.desktop"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + QLatin1Char('\n')))
        << entry.toStdString();

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_TRUE(item.unregisterItem());
}

TEST(AutostartLoginItem, AnEntrySwitchedOffByTheDesktopIsNotEnabled)
{
    AutostartLoginItem item;
    ASSERT_TRUE(item.registerItem());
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
    file.write("[Desktop Action other]\nHidden=true\n");
    file.close();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
}

TEST(AutostartLoginItem, ExecValueQuoting)
{
    struct Case {
        const char* path;
        const char* exec;
    };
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
