#include "platform/FakePaster.h"

#include "platform/Clipboard.h"

#include <QCoroTimer>

FakePaster::FakePaster(Clipboard* clipboard, QObject* parent)
    : Paster(parent)
    , m_clipboard(clipboard)
{
}

void FakePaster::activate(const RunningApplication& application)
{
    activations.append(application);
    activePolls = 0;
}

bool FakePaster::isActive(const RunningApplication& application) const
{
    auto* self = const_cast<FakePaster*>(this);
    ++self->activePolls;
    return activeOnPoll > 0 && !activations.isEmpty() && activations.last() == application
        && activePolls >= activeOnPoll;
}

QCoro::Task<> FakePaster::sendPasteChord()
{
    if (chordDelay.count() > 0)
        co_await QCoro::sleepFor(chordDelay);
    ++chordCount;
    if (m_clipboard != nullptr)
        pasted.append(m_clipboard->text());
}
