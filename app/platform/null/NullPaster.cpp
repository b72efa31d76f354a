#include "platform/null/NullPaster.h"

QCoro::Task<> NullPaster::sendPasteChord()
{
    co_return;
}
