#pragma once

#include <QByteArray>
#include <QString>

// A text for the `correct` function.
struct CorrectionRequest {
    QString text;
    bool english = true;

    QByteArray toJson() const;
};
