/*
 * Connects a StatusItemController to the session's AppState and its FileJobQueue, so that tray
 * signals become queue calls and session changes reach the tray; each connection has its receiver
 * as context, so it ends when that receiver is destroyed.
 */
#include "app/ui/tray/StatusItemWiring.h"

#include "app/core/AppState.h"
#include "app/core/FileJobQueue.h"
#include "app/ui/tray/StatusItemController.h"

#include <QPointer>

namespace StatusItemWiring {

void connect(StatusItemController& controller, AppState& appState)
{
    QPointer<AppState> state(&appState);
    FileJobQueue* fileJobs = &appState.fileJobs();
    QObject::connect(&controller, &StatusItemController::filesDropped, fileJobs,
        [fileJobs](const QList<QUrl>& urls) { fileJobs->transcribeFiles(urls, AppState::FileDropSource::menuBar); });
    QObject::connect(&controller, &StatusItemController::promiseFailed, fileJobs, &FileJobQueue::filePromiseFailed);
    // Any close of the popover declines a file prompt still pending; the QPointer makes the lambda
    // do nothing once AppState is gone.
    QObject::connect(&controller, &StatusItemController::popoverClosed, fileJobs, [state, fileJobs] {
        if (state && state->pendingFilePrompt())
            fileJobs->answerFilePrompt(false);
    });
    QObject::connect(
        fileJobs, &FileJobQueue::popoverRequested, &controller, [&controller] { controller.showPopover(true); });
    // Copies the flag once now, since the signal below only reports later changes.
    controller.setFileJobActive(appState.fileJobActive());
    QObject::connect(&appState, &AppState::fileJobActiveChanged, &controller,
        [&controller, state] { controller.setFileJobActive(state->fileJobActive()); });
}

} // namespace StatusItemWiring
