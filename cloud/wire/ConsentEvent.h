#pragma once

#include <QByteArray>
#include <QString>

// The body of `consent-event`: the user's data-sharing choice and where it was made.
struct ConsentEvent {
    bool consent = false;
    QString source;

    QByteArray toJson() const;
};
