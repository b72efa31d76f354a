#include "app/ui/popover/ChooseAudioFiles.h"

#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/core/FileJobs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QPointer>
#include <QSet>

#include <algorithm>

QStringList audioFilePatterns()
{
    QSet<QString> patterns {QStringLiteral("*.ogg"), QStringLiteral("*.opus"), QStringLiteral("*.oga")};
    const QList<QMimeType> types = QMimeDatabase().allMimeTypes();
    for (const QMimeType& type : types) {
        if (!FileJobs::isAudioOrVideo(type))
            continue;
        for (const QString& glob : type.globPatterns()) {
            // Only plain "*.ext" patterns: the dialog's filter cannot express the others.
            if (glob.startsWith(QLatin1String("*.")) && !glob.mid(2).contains(QLatin1Char('*')))
                patterns.insert(glob.toLower());
        }
    }
    QStringList sorted(patterns.begin(), patterns.end());
    sorted.sort();
    return sorted;
}

QFileDialog* chooseAudioFiles(QWidget* parent, std::function<void(const QList<QUrl>&)> completion)
{
    const QString title = QCoreApplication::translate("ChooseAudioFiles", "Choose audio to transcribe");
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QCoreApplication::translate("ChooseAudioFiles", "Transcribe"));
    // Matched without regard to case, so "REC.MP3" is offered too.
    dialog->setNameFilter(QCoreApplication::translate("ChooseAudioFiles", "Audio and video files (%1)")
                              .arg(audioFilePatterns().join(QLatin1Char(' '))));
    // Qt's own dialog reports paths and a desktop's dialog URLs; the selection holds either.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, completion = std::move(completion)] {
        const QList<QUrl> urls = dialog->selectedUrls();
        if (completion && !urls.isEmpty())
            completion(urls);
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void chooseAudioFilesForMenuBar(AppState& appState)
{
    static QPointer<QFileDialog> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    QPointer<FileJobQueue> fileJobs(&appState.fileJobs());
    // Without a parent: the popover closes as soon as the dialog takes the focus.
    open = chooseAudioFiles(nullptr, [fileJobs](const QList<QUrl>& urls) {
        if (fileJobs && !urls.isEmpty())
            fileJobs->transcribeFiles(urls, AppState::FileDropSource::menuBar);
    });
}
