#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "api/APIRequestCancallable.h"
#include "api/ApiRequestable.h"
#include "api/NetworkSession.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

class KeychainStringStore;

// Converts a record and starts it on the HTTP session.
class APIRequestExecutorProtocol {
public:
    virtual ~APIRequestExecutorProtocol() = default;
    // Converts on the calling thread (throws CommonError as makeURLRequest does, starting
    // nothing) and starts the request; `completion` runs once on `queue` unless cancelled.
    virtual std::shared_ptr<APIRequestCancallable> start(
        const ApiRequestable& request, const RequestOptions& options, dispatch::Queue& queue,
        std::function<void(NetworkResponse)> completion) = 0;
};

class APIRequestExecutor final : public APIRequestExecutorProtocol {
public:
    // `apiBaseURL`: the origin that alone gets the bearer token, read from the store's
    // in-memory token at every conversion. The store outlives the executor.
    APIRequestExecutor(std::shared_ptr<NetworkSession> session, KeychainStringStore& tokens,
                       QString userAgent, QString apiBaseURL);

    std::shared_ptr<APIRequestCancallable> start(
        const ApiRequestable& request, const RequestOptions& options, dispatch::Queue& queue,
        std::function<void(NetworkResponse)> completion) override;

private:
    const std::shared_ptr<NetworkSession> m_session;
    KeychainStringStore& m_tokens;
    const QString m_userAgent;
    const QString m_apiBaseURL;
};

}  // namespace cofferix
