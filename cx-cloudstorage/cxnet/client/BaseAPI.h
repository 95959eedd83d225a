#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cxnet/TransferSettings.h"
#include "cxnet/client/Payload.h"
#include "cxnet/http/Http.h"

namespace cxutil {
class Progress;
}

namespace cxnet::client {

// Base of every service client: base URL, optional authorisation data and transfer settings.
// No lock: sends only read the fields, so one client may serve several threads at once, but
// the setters must not run while a request of the same client is being prepared.
class BaseAPI {
public:
    // Throws CxNetException AuthNotSet when auth is given with an empty token.
    explicit BaseAPI(std::string baseUrl, std::optional<http::AuthData> auth = std::nullopt,
                     TransferSettings settings = TransferSettings::fromEnvironment());
    virtual ~BaseAPI();

    void setBaseUrl(std::string baseUrl);
    // An empty token is accepted here; such data adds no Authorization line.
    void setAuth(http::AuthData auth);
    void setTransferSettings(TransferSettings settings);

    std::optional<http::AuthData> auth() const;
    const std::string& baseUrl() const;
    const TransferSettings& transferSettings() const;

    // Builds and sends the request; the response is not checked (see handleResponse).
    // Throws AuthNotSet (auth asked for, none held) and InvalidUrl before anything is sent.
    http::Response sendRequest(const payload& request, std::vector<std::string> headers = {},
                               std::shared_ptr<cxutil::Progress> progress = nullptr,
                               std::int64_t timeout = 0, bool verbose = false) const;

    // As sendRequest; AuthNotSet and InvalidUrl are thrown by the call itself. A stream body
    // is read by reference: keep it alive until the future is ready.
    std::future<http::Response> sendRequestAsync(const payload& request,
                                                 std::vector<std::string> headers,
                                                 std::shared_ptr<cxutil::Progress> progress,
                                                 std::int64_t timeout, bool verbose,
                                                 std::launch policy) const;

    // Returns for a finished transfer with a 2xx status; anything else (3xx included: redirects
    // are not followed) throws CxNetException typed by the status. The payload form names the
    // request by its relative URI, the other by its URL cut before the query.
    void handleResponse(const payload& request, const http::Response& response) const;
    void handleResponse(const http::RequestInfo& request, const http::Response& response) const;

private:
    http::RequestInfo makeRequestInfo(const payload& request,
                                      std::vector<std::string> headers) const;

    std::string m_baseUrl;
    std::optional<http::AuthData> m_auth;
    TransferSettings m_settings;
};

}  // namespace cxnet::client
