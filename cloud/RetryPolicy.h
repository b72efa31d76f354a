#pragma once

#include "CloudError.h"

// How long one transcription request may take and whether a failed one may be sent again.
namespace RetryPolicy {

double requestTimeout(bool applyCorrection, double audioSeconds);
// The most one request may take in all, however its bytes trickle in: its inactivity timeout
// twice over (an upload and a reply each get the whole timeout), never past the job's budget.
double overallDeadline(double inactivityTimeoutSeconds);
// attemptSeconds: since the failed attempt was sent; jobSeconds: since the transcription began.
bool shouldRetry(int retriesSoFar, double attemptSeconds, double jobSeconds);
bool isOverBudget(double jobSeconds);

// server, timedOut and transient network errors; never the backend's refusals.
bool isRetryable(const CloudError& error);
// A timeout, a lost connection or a refused connection that will not be retried becomes
// ProxyError timedOut; everything else stays as it is.
CloudError finalConversion(const CloudError& error);

} // namespace RetryPolicy
