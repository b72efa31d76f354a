/*
 * Sending the paste chord always reports failure, and nothing is typed.
 */
#include "app/platform/null/NullPaster.h"

QCoro::Task<bool> NullPaster::sendPasteChord(std::optional<RunningApplication>)
{
    co_return false;
}
