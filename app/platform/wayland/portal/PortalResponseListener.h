#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Keeps the Response of one portal request, whenever it comes; the portal leaving the bus counts
// as an answer too.
class PortalResponseListener : public QObject {
    Q_OBJECT

public:
    struct Answer {
        uint response = 0;
        QVariantMap results;
    };

    PortalResponseListener(QDBusConnection bus, const QString& path);
    ~PortalResponseListener() override;

    // A request may answer on another path than the one predicted (older portals); each is heard.
    void listenOn(const QString& path);
    const std::optional<Answer>& answer() const { return m_answer; }

signals:
    void answered();

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    QDBusConnection m_bus;
    QStringList m_paths;
    std::optional<Answer> m_answer;
};
