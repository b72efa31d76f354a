#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class AppState;
class QFileDialog;
class QWidget;

// Shows a file dialog for audio and video files (several at once) and returns at once; on OK
// the completion receives the chosen files, on cancel it is never called. The dialog deletes
// itself when it closes.
QFileDialog* chooseAudioFiles(QWidget* parent, std::function<void(const QList<QUrl>&)> completion);

// "Open audio file…" of the popover's and the tray's menus: the chosen files become file jobs from
// the menu bar. While the dialog is open, asking again brings it forward instead of opening another.
void chooseAudioFilesForMenuBar(AppState& appState);

// The dialog's file-name patterns: every audio and video type the MIME database knows, and
// the Ogg family even where it does not.
QStringList audioFilePatterns();
