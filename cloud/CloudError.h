#pragma once

#include "NetworkError.h"
#include "ProxyError.h"

#include <QCoreApplication>
#include <QString>

#include <variant>

// Any failure of a backend call: the backend's own answer (ProxyError), no answer at all
// (NetworkError), an answer that could not be read, or no backend configured.
struct CloudError {
    Q_DECLARE_TR_FUNCTIONS(CloudError)

public:
    struct Undecodable { };
    struct NotConfigured { };

    std::variant<ProxyError, NetworkError, Undecodable, NotConfigured> cause;

    CloudError(ProxyError e)
        : cause(std::move(e))
    {
    }
    CloudError(NetworkError e)
        : cause(e)
    {
    }
    static CloudError undecodable() { return CloudError(Undecodable {}); }
    static CloudError notConfigured() { return CloudError(NotConfigured {}); }

    const ProxyError* proxyError() const { return std::get_if<ProxyError>(&cause); }
    const NetworkError* networkError() const { return std::get_if<NetworkError>(&cause); }
    bool isUndecodable() const { return std::holds_alternative<Undecodable>(cause); }
    bool isNotConfigured() const { return std::holds_alternative<NotConfigured>(cause); }

    QString description() const;

private:
    explicit CloudError(Undecodable u)
        : cause(u)
    {
    }
    explicit CloudError(NotConfigured n)
        : cause(n)
    {
    }
};
