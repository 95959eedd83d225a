#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <optional>

#include "api/ApiRequestable.h"

namespace cofferix {

// A request as the HTTP client sends it: URL, headers and attributes, the method and the body.
struct URLRequest {
    QNetworkRequest request;
    QByteArray method;
    // None: no body at all (a GET with its parameters in the query).
    std::optional<QByteArray> body;
};

// What a conversion needs besides the record: the account service's origin (the only host that
// gets the bearer token), the user agent and the token to send.
struct RequestContext {
    QString apiBaseURL;
    QString userAgent;
    std::optional<QString> authToken;
};

// The request of `record`. Throws CommonError: apiUrlMalformed when host, path and data segments
// form no URL (a segment holding "/", "?" or "#" included), jsonParsingFailed when the
// parameters do not serialise (text that is not UTF-8). Reads nothing but its arguments.
URLRequest makeURLRequest(const ApiRequestable& record, const RequestContext& context);

// The standard header set: content type, user agent, the bearer token when `withToken` and a
// token is there, the signing headers the record carries.
RequestHeaders standardHeaders(const ApiRequestable& record, const RequestContext& context,
                               bool withToken);

// The query text of GET parameters, fully percent-encoded: "k=v", "k[]=v" for arrays,
// "k[sub]=v" for objects, "true"/"false", decimal numbers; nested values by the same rule.
QByteArray encodeQuery(const nlohmann::json& params);

}  // namespace cofferix
