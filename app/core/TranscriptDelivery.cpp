#include "core/TranscriptDelivery.h"

#include "platform/Platform.h"

#include "core/Sleep.h"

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
    const Clipboard::Snapshot snapshot = platform.clipboard->snapshot();
    platform.clipboard->setText(text, Clipboard::Purpose::paste);
    if (!platform.paster->isAllowed())
        co_return true;

    if (target && !platform.paster->hasTerminated(*target)) {
        platform.paster->activate(*target);
        std::chrono::nanoseconds waited {0};
        while (!platform.paster->isActive(*target) && !isFrontmost(platform, *target)) {
            co_await sleepAtLeast(activationStep);
            if (waited > activationLimit)
                break;
            waited += activationStep;
        }
    }

    co_await platform.paster->sendPasteChord();
    co_await sleepAtLeast(restoreDelay);
    platform.clipboard->restore(snapshot);
    co_return false;
}

void copy(Platform& platform, const QString& text)
{
    platform.clipboard->clear();
    platform.clipboard->setText(text, Clipboard::Purpose::copy);
}

} // namespace TranscriptDelivery
