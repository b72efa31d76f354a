#pragma once

#include <QString>
#include <QUrl>

// Where the product's backend lives: the project base URL and the anonymous key. Settings
// override the build's defaults. A value, so a client can be given one explicitly.
struct BackendConfiguration {
    // Empty: no backend is configured.
    QUrl url;
    QString anonKey;

    // A usable URL and a key.
    bool isConfigured() const { return !url.isEmpty() && !anonKey.isEmpty(); }

    // The settings over the build's defaults. A configured URL that is not acceptable is ignored
    // (and logged once per distinct value) in favour of the default.
    static BackendConfiguration load();

    // https://, or http:// to this computer only. The update feed is held to the same rule.
    static bool isAcceptableURL(const QUrl& url);
};
