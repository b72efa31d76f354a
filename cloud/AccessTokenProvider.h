#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

// Supplies the bearer token of the signed-in session. The account service implements it; with no
// provider installed (or no session) requests carry the backend's anonymous key.
class AccessTokenProvider {
public:
    virtual ~AccessTokenProvider() = default;

    // The access token of a valid session, or an empty string when there is none.
    virtual QCoro::Task<QString> accessToken() = 0;

    // The process-wide provider; nullptr clears it.
    static void install(std::shared_ptr<AccessTokenProvider> provider);
    static std::shared_ptr<AccessTokenProvider> installed();
};
