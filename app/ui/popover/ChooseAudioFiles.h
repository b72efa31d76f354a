#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QFileDialog;
class QWidget;

// Shows a file dialog for audio and video files (several at once) and returns at once; on OK
// the completion receives the chosen files, on cancel it is never called. The dialog deletes
// itself when it closes.
QFileDialog* chooseAudioFiles(QWidget* parent, std::function<void(const QList<QUrl>&)> completion);

// The dialog's file-name patterns: every audio and video type the MIME database knows, and
// the Ogg family even where it does not.
QStringList audioFilePatterns();
