/*
 * Works out the timeouts and the retry decision for transcription requests, each measured against
 * the fixed 60 s job budget below.
 */
#include "RetryPolicy.h"

#include <algorithm>
#include <cmath>

namespace RetryPolicy {

namespace {
constexpr double jobBudgetSeconds = 60;
}

double requestTimeout(bool applyCorrection, double audioSeconds)
{
    // Example: 40 s of audio with correction gives 12 + 20 + 0.25 × 40 = 42 s. A negative, NaN or
    // infinite length falls back to the 20 s base.
    const double base = std::isfinite(audioSeconds) && audioSeconds >= 0 ? 20 + 0.25 * audioSeconds : 20;
    return (applyCorrection ? 12 : 0) + base;
}

double overallDeadline(double inactivityTimeoutSeconds)
{
    if (!std::isfinite(inactivityTimeoutSeconds) || inactivityTimeoutSeconds <= 0)
        return jobBudgetSeconds;
    // Example: a 20 s timeout gives min(40, 60) = 40; 45 s gives min(90, 60) = 60; 100 s gives
    // min(200, 100) = 100.
    return std::min(2 * inactivityTimeoutSeconds, std::max(jobBudgetSeconds, inactivityTimeoutSeconds));
}

bool shouldRetry(int retriesSoFar, double attemptSeconds, double jobSeconds)
{
    // Allows at most one retry, and only when the failed attempt ended within 15 s and the job is
    // still under budget.
    return !isOverBudget(jobSeconds) && retriesSoFar <= 0 && attemptSeconds < 15;
}

bool isOverBudget(double jobSeconds)
{
    return jobSeconds >= jobBudgetSeconds;
}

bool isRetryable(const CloudError& error)
{
    if (const ProxyError* e = error.proxyError())
        return e->kind == ProxyError::Kind::server || e->kind == ProxyError::Kind::timedOut;
    if (const NetworkError* e = error.networkError())
        return e->isTransient();
    return false;
}

CloudError finalConversion(const CloudError& error)
{
    if (const NetworkError* e = error.networkError()) {
        switch (e->kind) {
        case NetworkError::Kind::timedOut:
        case NetworkError::Kind::networkConnectionLost:
        case NetworkError::Kind::cannotConnectToHost:
            return ProxyError::timedOut();
        default:
            break;
        }
    }
    return error;
}

} // namespace RetryPolicy
