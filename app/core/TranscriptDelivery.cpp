#include "app/core/TranscriptDelivery.h"

#include "app/platform/Platform.h"

#include "kit/core/Sleep.h"
#include "kit/log/Log.h"

#include <QCoroTimer>
#include <QPointer>

namespace TranscriptDelivery {

namespace {

bool isFrontmost(const Platform& platform, const RunningApplication& target)
{
    const auto front = platform.windowTracker->frontmostApplication();
    return front && target.processIdentifier != 0 && front->processIdentifier == target.processIdentifier;
}

} // namespace

QCoro::Task<bool> paste(Platform& platform, QString text, std::optional<RunningApplication> target)
{
    if (text.isEmpty())
        co_return true;
    const Clipboard::Snapshot snapshot = co_await platform.clipboard->takeSnapshot();
    platform.clipboard->setText(text, Clipboard::Purpose::paste);
    if (!platform.paster->isAllowed())
        co_return true;
    // X refuses the selection to a request stamped before the current owner took it; the
    // keystroke would then paste what the user had copied. Events arriving meanwhile give the
    // toolkit a later time stamp.
    for (int attempt = 1; platform.clipboard->text() != text; ++attempt) {
        if (attempt > clipboardAttempts) {
            qCInfo(lcMeravox) << "paste keystroke withheld: the clipboard did not take the transcript";
            co_return true;
        }
        co_await sleepAtLeast(activationStep);
        platform.clipboard->setText(text, Clipboard::Purpose::paste);
    }

    if (target) {
        // A keystroke sent to whatever is in front could land in a password prompt or a dialog of
        // another program: when the target is gone or cannot be brought forward, the text waits
        // on the clipboard instead.
        if (platform.paster->hasTerminated(*target))
            co_return true;
        platform.paster->activate(*target);
        const auto targetIsActive
            = [&] { return platform.paster->isActive(*target) || isFrontmost(platform, *target); };
        std::chrono::nanoseconds waited {0};
        bool active = targetIsActive();
        while (!active) {
            co_await sleepAtLeast(activationStep);
            // The last sleep may be the one in which it came forward.
            active = targetIsActive();
            if (active || waited > activationLimit)
                break;
            waited += activationStep;
        }
        if (!active)
            co_return true;
    }

    const std::optional<int> readsBefore = platform.clipboard->timesOurContentWasRead();
    if (!co_await platform.paster->sendPasteChord(target))
        co_return true;
    co_await sleepAtLeast(restoreDelay);
    // Putting the old content back before the target asked for the text would paste that instead.
    for (auto waited = restoreDelay;
         readsBefore && platform.clipboard->timesOurContentWasRead() == readsBefore && waited < readLimit;
         waited += activationStep)
        co_await sleepAtLeast(activationStep);
    platform.clipboard->restore(snapshot);
    co_return false;
}

void copy(Platform& platform, const QString& text)
{
    platform.clipboard->clear();
    platform.clipboard->setText(text, Clipboard::Purpose::copy);
}

} // namespace TranscriptDelivery
