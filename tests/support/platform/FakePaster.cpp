/*
 * Answers activation, focus and keystroke questions from public fields the test sets, and records
 * each request the code under test made.
 */
#include "platform/FakePaster.h"

#include "app/platform/Clipboard.h"

FakePaster::FakePaster(Clipboard* clipboard, QObject* parent)
    : Paster(parent)
    , m_clipboard(clipboard)
{
}

void FakePaster::activate(const RunningApplication& application)
{
    activations.append(application);
    // Polls are counted from the latest activation, so activeOnPoll applies afresh to each one.
    activePolls = 0;
}

bool FakePaster::isActive(const RunningApplication& application) const
{
    auto* self = const_cast<FakePaster*>(this);
    ++self->activePolls;
    // With activeOnPoll 3, the first two polls after activating answer false and the third answers
    // true, provided the polled application was the last one activated.
    return activeOnPoll > 0 && !activations.isEmpty() && activations.last() == application
        && activePolls >= activeOnPoll;
}

QCoro::Task<bool> FakePaster::sendPasteChord(std::optional<RunningApplication>)
{
    if (!chordSent)
        co_return false;
    // A refused chord is neither counted nor recorded.
    ++chordCount;
    if (m_clipboard != nullptr)
        pasted.append(m_clipboard->text());
    co_return true;
}
