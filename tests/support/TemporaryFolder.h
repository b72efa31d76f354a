#pragma once

#include "TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

// Points the temporary folder (TMPDIR) into the test's home while it lives, so the folders that
// drops create are the test's own to count and are removed with it.
class TemporaryFolder {
public:
    TemporaryFolder()
        : m_previous(qgetenv("TMPDIR"))
        , m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        const QString path = TestHome::path() + QStringLiteral("/tmp");
        QDir().mkpath(path);
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~TemporaryFolder()
    {
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};
