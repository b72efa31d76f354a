#pragma once

#include <QMetaType>
#include <QString>

// Whether a file job should transcribe only the part the allowance covers.
struct FilePrompt {
    QString fileName;
    double fileSeconds = 0;
    double allowedSeconds = 0;
    bool operator==(const FilePrompt&) const = default;
};

Q_DECLARE_METATYPE(FilePrompt)
