#pragma once

// Seconds of monotonic time (CLOCK_MONOTONIC), the clock of every request and retry budget.
namespace MonotonicClock {

double uptimeSeconds();

// Tests only: moves this process's reading forward, as if that much time had passed.
void advanceForTesting(double seconds);
void resetForTesting();

} // namespace MonotonicClock
