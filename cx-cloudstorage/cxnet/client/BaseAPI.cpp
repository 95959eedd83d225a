/*
 * Turns a payload into an HTTP request, sends it and, in a separate step, judges the response.
 * makeRequestInfo combines the payload with the client's base URL and authorisation data, and send
 * picks the body source. The synchronous and asynchronous sends share both helpers. Neither looks
 * at the status, so a caller has to pass the response to handleResponse to learn of a failure as
 * an exception.
 */
#include "cxnet/client/BaseAPI.h"

#include <fmt/format.h>

#include <istream>
#include <utility>

#include "cxjson/Json.h"
#include "cxnet/CxNetException.h"
#include "cxnet/Request.h"
#include "cxnet/StreamBuffers.h"
#include "cxnet/Utils.h"

namespace cxnet::client {

namespace {

std::uint32_t errorTypeFor(std::uint16_t status) {
    switch (status) {
        case 400:
            return CxNetException::BadRequest;
        case 401:
            return CxNetException::Unauthorized;
        case 403:
            return CxNetException::Forbidden;
        case 404:
            return CxNetException::NotFound;
        case 408:
            return CxNetException::RequestTimeout;
        case 409:
            return CxNetException::Conflict;
        case 429:
            return CxNetException::TooManyRequests;
        case 500:
            return CxNetException::InternalServerError;
        case 501:
            return CxNetException::NotImplemented;
        case 502:
            return CxNetException::BadGateway;
        case 503:
            return CxNetException::ServiceUnavailable;
        default:
            // Statuses without a type of their own end here, for example 302 or 504.
            return CxNetException::InvalidResponseCode;
    }
}

void checkResponse(http::RequestType method, std::string_view target,
                   const http::Response& response) {
    // An absent curl code counts as success, which leaves the decision to the status.
    const std::uint64_t curlCode = response.curlCode.value_or(0);
    // Both conditions are needed: a transfer can break off after the status line has arrived. Curl
    // code 28 with status 200 therefore throws, typed InvalidResponseCode because 200 has no case
    // in errorTypeFor.
    if (curlCode == 0 && response.responseCode >= 200 && response.responseCode <= 299) {
        return;
    }
    throw CxNetException(
        errorTypeFor(response.responseCode),
        fmt::format("Failed to send {} request to: {}. Curl code: {} Response code: {}. Error "
                    "message: {}",
                    http::toString(method), target, curlCode, response.responseCode,
                    cxjson::describeBody(response.body.value_or(std::string{}))));
}

http::Response send(const Request& request, const payload& p) {
    if (const auto* text = std::get_if<std::string>(&p.body)) {
        // Read in place: a large body (a locker's tree) is not copied for the transfer.
        basic_istreambuf<char> buffer(text->data(), text->data() + text->size());
        std::istream in(&buffer);
        // The buffer and the stream are locals, which is enough because sendRequest returns after
        // the transfer has ended.
        return request.sendRequest(in);
    }
    return request.sendRequest(std::get<std::reference_wrapper<std::istream>>(p.body).get());
}

}  // namespace

BaseAPI::BaseAPI(std::string baseUrl, std::optional<http::AuthData> auth, TransferSettings settings)
    : m_baseUrl(std::move(baseUrl)), m_auth(std::move(auth)), m_settings(std::move(settings)) {
    // Tests the member, as the parameter has already been moved from.
    if (m_auth && !m_auth->isSet()) {
        throw CxNetException(CxNetException::AuthNotSet, "Empty Auth token is not valid.");
    }
}

BaseAPI::~BaseAPI() = default;

void BaseAPI::setBaseUrl(std::string baseUrl) {
    m_baseUrl = std::move(baseUrl);
}

void BaseAPI::setAuth(http::AuthData auth) {
    m_auth = std::move(auth);
}

void BaseAPI::setTransferSettings(TransferSettings settings) {
    m_settings = std::move(settings);
}

std::optional<http::AuthData> BaseAPI::auth() const {
    return m_auth;
}

const std::string& BaseAPI::baseUrl() const {
    return m_baseUrl;
}

const TransferSettings& BaseAPI::transferSettings() const {
    return m_settings;
}

http::RequestInfo BaseAPI::makeRequestInfo(const payload& request,
                                           std::vector<std::string> headers) const {
    // Fails here instead of sending a request without the authorisation it asked for.
    if (request.authRequested && !m_auth) {
        throw CxNetException(CxNetException::AuthNotSet, "Auth requested, but auth token not set.");
    }
    // Held authorisation data stays out of a request that did not ask for it.
    const auto auth = request.authRequested ? m_auth : std::nullopt;
    return http::RequestInfo(request.requestType, makeFullUrl(m_baseUrl, request.uri),
                             extractContentType(request), auth, std::move(headers));
}

http::Response BaseAPI::sendRequest(const payload& request, std::vector<std::string> headers,
                                    std::shared_ptr<cxutil::Progress> progress,
                                    std::int64_t timeout, bool verbose) const {
    const Request prepared(makeRequestInfo(request, std::move(headers)), std::move(progress),
                           timeout, verbose, m_settings);
    // The payload is needed a second time: prepared holds the URL and headers, but not the body.
    return send(prepared, request);
}

std::future<http::Response> BaseAPI::sendRequestAsync(const payload& request,
                                                      std::vector<std::string> headers,
                                                      std::shared_ptr<cxutil::Progress> progress,
                                                      std::int64_t timeout, bool verbose,
                                                      std::launch policy) const {
    // Done before the task starts, so its exceptions reach the caller directly and the base URL
    // and authorisation data are read on the calling thread.
    auto info = makeRequestInfo(request, std::move(headers));
    // The task captures copies and not this, so later changes to the client do not affect it.
    // Copying the payload copies a text body, but just the reference to a stream. With
    // std::launch::deferred nothing is sent until the future is waited on; with std::launch::async
    // the future's destructor waits for the transfer to end.
    return std::async(policy, [p = request, info = std::move(info), progress = std::move(progress),
                               timeout, verbose, settings = m_settings]() mutable {
        return send(Request(std::move(info), std::move(progress), timeout, verbose, settings), p);
    });
}

void BaseAPI::handleResponse(const payload& request, const http::Response& response) const {
    checkResponse(request.requestType, request.uri, response);
}

void BaseAPI::handleResponse(const http::RequestInfo& request,
                             const http::Response& response) const {
    // The message ends up in the log, so the query with its signature is cut off first.
    checkResponse(request.requestType, withoutQuery(request.url), response);
}

}  // namespace cxnet::client
