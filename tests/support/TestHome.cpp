/*
 * Gives each test a fresh temporary home: isolate() creates the folder and points HOME and the XDG
 * variables into it, release() drops it. The directory lives in a function-local static
 * unique_ptr, so replacing or resetting it deletes the previous tree through QTemporaryDir.
 * SharedStore is reset on both sides so no store keeps paths from another test.
 */
#include "TestHome.h"

#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace TestHome {

namespace {
std::unique_ptr<QTemporaryDir>& current()
{
    // Null before the first isolate and after release; path() then returns an empty string.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setEnv(const char* name, const QString& value)
{
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}
} // namespace

QString path()
{
    return current() ? current()->path() : QString();
}

void isolate()
{
    // Assigning deletes the previous test's directory, if any, before the new one is used.
    current() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mvx-test-XXXXXX"));
    const QString home = current()->path();
    for (const char* sub : {"config", "data", "cache", "state", "runtime"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", home);
    setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    setEnv("XDG_DATA_HOME", home + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
    setEnv("XDG_STATE_HOME", home + QStringLiteral("/state"));
    setEnv("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
    SharedStore::resetForTesting();
    // Only when an application exists: main calls isolate before creating it.
    if (QCoreApplication::instance() != nullptr)
        InterfaceLanguage::instance().refresh();
}

void release()
{
    // Reset first so no store still points into the folder about to be deleted.
    SharedStore::resetForTesting();
    current().reset();
}

QString sourcePath(const QString& relative)
{
    return QStringLiteral(MERAVOX_SOURCE_DIR "/") + relative;
}

QString binaryPath(const QString& relative)
{
    return QStringLiteral(MERAVOX_BINARY_DIR "/") + relative;
}

} // namespace TestHome
