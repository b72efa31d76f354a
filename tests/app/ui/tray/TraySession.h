#pragma once

#include "TemporaryFolder.h"
#include "app/core/AppState.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/ui/tray/StatusItemController.h"
#include "platform/FakePlatform.h"

#include <QWidget>

#include <memory>

class FakeRecorder;

// A session on fake desktop services and a fake cloud that answers "heard N samples", with the
// tray controller wired to it as the program wires it.
class TraySession {
public:
    TraySession();
    ~TraySession();

    QString makeTone(const QString& name, double seconds) const;

    TemporaryFolder temporary;
    FakePlatform fake;
    FakeRecorder* microphone = nullptr;
    std::unique_ptr<LocalEnglishTranscriber> english;
    std::unique_ptr<AppState> state;
    std::unique_ptr<StatusItemController> controller;
    QString dir;
    int transcribeCalls = 0;
};
