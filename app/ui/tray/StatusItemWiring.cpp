#include "app/ui/tray/StatusItemWiring.h"

#include "app/core/AppState.h"
#include "app/ui/tray/StatusItemController.h"

#include <QPointer>

namespace StatusItemWiring {

void connect(StatusItemController& controller, AppState& appState)
{
    QPointer<AppState> state(&appState);
    QObject::connect(&controller, &StatusItemController::filesDropped, &appState, [state](const QList<QUrl>& urls) {
        if (state)
            state->transcribeFiles(urls, AppState::FileDropSource::menuBar);
    });
    QObject::connect(&controller, &StatusItemController::promiseFailed, &appState, [state](const QStringList& names) {
        if (state)
            state->filePromiseFailed(names);
    });
    QObject::connect(&controller, &StatusItemController::popoverClosed, &appState, [state] {
        if (state && state->pendingFilePrompt())
            state->answerFilePrompt(false);
    });
    QObject::connect(
        &appState, &AppState::popoverRequested, &controller, [&controller] { controller.showPopover(true); });
    controller.setFileJobActive(appState.fileJobActive());
    QObject::connect(&appState, &AppState::fileJobActiveChanged, &controller,
        [&controller, state] { controller.setFileJobActive(state->fileJobActive()); });
}

} // namespace StatusItemWiring
