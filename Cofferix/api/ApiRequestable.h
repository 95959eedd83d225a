#pragma once

#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/RequestMethod.h"

namespace cofferix {

// Header name to value, sent in this (sorted) order.
using RequestHeaders = std::map<QString, QString>;

// An HTTP call of the application, described as an immutable value. Records override what they
// carry; the rest answers the defaults below. Records are shared as
// std::shared_ptr<const ApiRequestable> and read from any thread.
class ApiRequestable {
public:
    virtual ~ApiRequestable() = default;

    virtual RequestMethod method() const = 0;
    // The fixed part of the path, beginning with "/". It never holds data: what a record names
    // (a storage key, a guid) goes into dataSegments().
    virtual std::string path() const = 0;
    // A JSON object, or none for no parameters.
    virtual std::optional<nlohmann::json> params() const = 0;

    // Scheme and host without trailing slash; the account service's base URL by default.
    virtual QString host() const;
    // The record's own header set, sent exactly as it stands; none: the standard header set.
    virtual std::optional<RequestHeaders> headers() const { return std::nullopt; }
    virtual bool shouldAddAuthHeader() const { return true; }
    // A JSON array sent as the body instead of params(), whatever the method.
    virtual std::optional<nlohmann::json> paramsForItems() const { return std::nullopt; }
    virtual std::optional<QString> authTimestamp() const { return std::nullopt; }
    virtual std::optional<QString> authActionSignature() const { return std::nullopt; }

    // Path segments after path(), each percent-encoded; one holding "/", "?" or "#" makes the
    // request malformed.
    virtual std::vector<std::string> dataSegments() const { return {}; }
};

using ApiRequest = std::shared_ptr<const ApiRequestable>;

// How one run of a request treats authorisation.
struct RequestOptions {
    // False: a 401 fails the call without a token renewal (the repeat after a renewal, the
    // renewal itself).
    bool renewal = true;
    // Sent as the bearer token instead of the stored one (the sign-out of a given session).
    std::optional<QString> authorizationToken;
};

}  // namespace cofferix
