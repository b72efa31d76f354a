/*
 * Table tests for RetryPolicy's pure functions. They cover the per-request timeout derived from
 * audio length and correction, the decision whether to retry once, and the 60 s job budget. They
 * also cover which errors count as retryable and how a final error is converted for the caller.
 */
#include "cloud/RetryPolicy.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CloudRetryPolicy, RequestTimeoutGrowsWithAudioAndCorrection)
{
    struct Case {
        bool correction;
        double seconds;
        double timeout;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The timeout is 20 s plus a quarter of the audio seconds, plus 12 s with correction: 58 s
    // gives 20 + 14.5 = 34.5, or 46.5 with correction. Infinite, negative and NaN lengths add
    // nothing, leaving 20 or 32.
    const Case cases[] = {
        {false, 0, 20},
        {false, 58, 34.5},
        {true, 58, 46.5},
        {false, inf, 20},
        {true, inf, 32},
        {false, -1, 20},
        {true, -1, 32},
        {false, std::numeric_limits<double>::quiet_NaN(), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.correction << " " << c.seconds);
        EXPECT_DOUBLE_EQ(RetryPolicy::requestTimeout(c.correction, c.seconds), c.timeout);
    }
}

TEST(CloudRetryPolicy, RetriesOnceOnlyWhenTheAttemptFailedQuicklyAndTheJobIsYoung)
{
    struct Case {
        int retries;
        double attempt;
        double job;
        bool retry;
    };
    // A retry needs no earlier retry, an attempt under 15 s and a job under 60 s. Both time limits
    // are exclusive, as the 15 and 60 rows show, and a negative retry count still allows a retry.
    const Case cases[] = {
        {0, 14.9, 59.9, true},
        {0, 15, 10, false},
        {0, 1, 60, false},
        {1, 1, 1, false},
        {-1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.retries << " " << c.attempt << " " << c.job);
        EXPECT_EQ(RetryPolicy::shouldRetry(c.retries, c.attempt, c.job), c.retry);
    }
    // The budget is reached at exactly 60 s, not just above it.
    EXPECT_FALSE(RetryPolicy::isOverBudget(59.99));
    EXPECT_TRUE(RetryPolicy::isOverBudget(60));
}

TEST(CloudRetryPolicy, RetriesServerFailuresAndTransientNetworkErrorsOnly)
{
    using K = NetworkError::Kind;
    struct Case {
        CloudError error;
        bool retryable;
    };
    // Server failures, proxy timeouts and transient network errors are retryable. Capacity,
    // rejections, limits, cancellation, other network errors, undecodable replies and a missing
    // configuration are not.
    const Case cases[] = {
        {ProxyError::server(), true},
        {ProxyError::timedOut(), true},
        {ProxyError::capacity(), false},
        {ProxyError::rejected(ProxyError::Rejection::tooShort), false},
        {ProxyError::limitReached(600, 0), false},
        {NetworkError {K::timedOut}, true},
        {NetworkError {K::networkConnectionLost}, true},
        {NetworkError {K::notConnectedToInternet}, true},
        {NetworkError {K::cannotConnectToHost}, true},
        {NetworkError {K::cannotFindHost}, true},
        {NetworkError {K::secureConnectionFailed}, true},
        {NetworkError {K::cancelled}, false},
        {NetworkError {K::other}, false},
        {CloudError::undecodable(), false},
        {CloudError::notConfigured(), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RetryPolicy::isRetryable(cases[i].error), cases[i].retryable);
    }
}

TEST(CloudRetryPolicy, FinalConversionTurnsSlowOrLostConnectionsIntoTimedOut)
{
    using K = NetworkError::Kind;
    // Timeouts, lost connections and unreachable hosts become the proxy's timed-out error. The
    // other network kinds pass through unchanged, as does a proxy error.
    for (const K kind : {K::timedOut, K::networkConnectionLost, K::cannotConnectToHost}) {
        const CloudError converted = RetryPolicy::finalConversion(NetworkError {kind});
        ASSERT_NE(converted.proxyError(), nullptr);
        EXPECT_EQ(converted.proxyError()->kind, ProxyError::Kind::timedOut);
    }
    for (const K kind : {K::notConnectedToInternet, K::cannotFindHost, K::secureConnectionFailed, K::cancelled}) {
        const CloudError converted = RetryPolicy::finalConversion(NetworkError {kind});
        ASSERT_NE(converted.networkError(), nullptr);
        EXPECT_EQ(converted.networkError()->kind, kind);
    }
    const CloudError server = RetryPolicy::finalConversion(ProxyError::server());
    ASSERT_NE(server.proxyError(), nullptr);
    EXPECT_EQ(server.proxyError()->kind, ProxyError::Kind::server);
}
