#pragma once

#include "app/platform/RunningApplication.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

struct Platform;

// Puts a finished transcript where the user was typing: on the clipboard, then the paste
// keystroke in the target application, then the user's own clipboard back.
namespace TranscriptDelivery {

inline constexpr std::chrono::milliseconds activationStep {50};
// The wait for the target's window stops after the sleep that takes it past this.
inline constexpr std::chrono::nanoseconds activationLimit {1'449'999'999};
// Tries at putting the transcript on the clipboard before giving up on the keystroke.
inline constexpr int clipboardAttempts {3};
// Time for the target to read the clipboard before it is restored.
inline constexpr std::chrono::milliseconds restoreDelay {300};
// Where the clipboard shows reads, a busy target that has not taken the text by restoreDelay gets
// up to this long before the user's clipboard comes back.
inline constexpr std::chrono::milliseconds readLimit {2000};

// True when the text was only copied (it stays on the clipboard), false once the keystroke was
// sent. Only copied also when the target has gone, never became active, or the keystroke could
// not be sent to it. The platform must outlive the call.
QCoro::Task<bool> paste(Platform& platform, QString text, std::optional<RunningApplication> target);

// The auto-copy: the clipboard holds exactly this text afterwards.
void copy(Platform& platform, const QString& text);

} // namespace TranscriptDelivery
