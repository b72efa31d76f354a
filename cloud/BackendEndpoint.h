#pragma once

#include <QString>
#include <QUrl>

// Where the backend lives: the project's base URL (already checked: https, or loopback http) and
// its anonymous key. Without either there is no backend to call.
struct BackendEndpoint {
    QUrl baseURL;
    QString anonKey;

    bool isConfigured() const;
    // base + "/" + path, however many slashes the base ends with.
    QUrl projectURL(const QString& path) const;
    // base + "/functions/v1/" + name.
    QUrl functionURL(const QString& name) const;
};
