#pragma once

#include "app/updates/AppVersion.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QUrl>

// One release as the feed announces it.
struct UpdateRelease {
    AppVersion version;
    QDate date;
    QString notesEnglish;
    QString notesAmharic;
    // The release's page: what "Download" opens.
    QUrl page;
    // Package kind ("deb", …) → its download page or file.
    QMap<QString, QUrl> downloads;

    // The notes in the interface language, falling back to English.
    QString notes() const;
};
