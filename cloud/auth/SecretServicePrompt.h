#pragma once

#include <QCoroTask>
#include <QDBusVariant>
#include <QObject>
#include <QString>

// A prompt object the Secret Service handed out (Unlock, CreateCollection): shown with Prompt()
// and awaited until its Completed signal, whatever the user answered.
class SecretServicePrompt : public QObject {
    Q_OBJECT

public:
    // Nothing to do for "/" (the service needed no prompt) or an empty path.
    static QCoro::Task<> run(QString path);

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant& result);

private:
    bool m_done = false;
};
