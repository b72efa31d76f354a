#pragma once

#include "app/core/AppStatus.h"
#include "app/core/Delivery.h"
#include "app/core/FilePrompt.h"
#include "app/core/RecordingCeiling.h"

#include <QString>

#include <optional>

// The session's published state as its parts write it: the file queue shows its jobs through it,
// the shortcut notice its refusal. Views read the state from AppState and never write it.
class SessionPublisher {
public:
    SessionPublisher(const SessionPublisher&) = delete;
    SessionPublisher& operator=(const SessionPublisher&) = delete;

    // Every call notifies, also with an equal status: the pill reacts to each one.
    virtual void setStatus(AppStatus status) = 0;
    virtual void setLastTranscript(const QString& text) = 0;
    virtual void setLastDelivery(Delivery delivery) = 0;
    virtual void setStoppedAtCeiling(std::optional<RecordingCeiling::Reason> reason) = 0;
    virtual void setFileJobActive(bool active) = 0;
    virtual void setPendingFilePrompt(std::optional<FilePrompt> prompt) = 0;
    virtual void setFileNote(std::optional<QString> note) = 0;
    virtual void setShortcutNotice(std::optional<QString> notice) = 0;

protected:
    SessionPublisher() = default;
    ~SessionPublisher() = default;
};
