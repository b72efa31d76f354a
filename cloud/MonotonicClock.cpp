/*
 * Reads the steady clock in seconds plus an atomic offset that tests can raise; advancing uses a
 * compare-exchange loop, so concurrent advances all add up.
 */
#include "MonotonicClock.h"

#include <atomic>
#include <chrono>

namespace MonotonicClock {

namespace {
std::atomic<double> offset {0.0};
}

double uptimeSeconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() + offset.load();
}

void advanceForTesting(double seconds)
{
    double current = offset.load();
    while (!offset.compare_exchange_weak(current, current + seconds)) { }
}

void resetForTesting()
{
    offset.store(0.0);
}

} // namespace MonotonicClock
