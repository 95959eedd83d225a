/*
 * Describes service calls as small immutable values that makeURLRequest() can read. Each class
 * answers method(), path() and params() from constants or from members filled at construction, so
 * a record does no I/O and gives the same answer however often it is asked. Whether params() ends
 * up in the URL or in the body is decided by method(), so changing a method here also moves the
 * parameters.
 */
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiRequestable.h"

// The request values of the account, sign-in, container, e-mail and share-reject calls.
namespace cofferix {

inline constexpr const char* kRenewTokenPath = "/v1/users/tokens/renew";

// POST "/v1/users/tokens/renew" {"renew_token"} (the empty text when none is stored), or the
// sign-out POST "/v1/users/oauth/logout" without parameters.
class ApiRequestBuilderToken final : public ApiRequestable {
public:
    // The renew and sign-out calls are made through these two factories because the constructor,
    // which would accept any path, is private.
    static ApiRequest renewal(const std::optional<QString>& renewToken);
    static ApiRequest logout();

    RequestMethod method() const override { return m_method; }
    std::string path() const override { return m_path; }
    // Empty for logout(), which makes the request body absent; a JSON object for renewal().
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    ApiRequestBuilderToken(std::string path, std::optional<nlohmann::json> params)
        : m_path(std::move(path)), m_params(std::move(params)) {}

    // No constructor argument sets this, so both factories produce a POST.
    RequestMethod m_method = RequestMethod::post;
    std::string m_path;
    std::optional<nlohmann::json> m_params;
};

// GET "/v1/users/services".
class ApiRequestBuilderServices final : public ApiRequestable {
public:
    RequestMethod method() const override { return RequestMethod::get; }
    std::string path() const override { return "/v1/users/services"; }
    // No parameters on a GET means the URL stays without a query.
    std::optional<nlohmann::json> params() const override { return std::nullopt; }
};

// GET "/v2/users/current".
class ApiRequestBuilderCurrentUser final : public ApiRequestable {
public:
    RequestMethod method() const override { return RequestMethod::get; }
    std::string path() const override { return "/v2/users/current"; }
    std::optional<nlohmann::json> params() const override { return std::nullopt; }
};

// POST "/v1/users/oauth/login" with the challenge, the three pages and the preferred flow.
class APIRequestBuilderLoginUrl final : public ApiRequestable {
public:
    // The four texts are neighbouring parameters of one type, so swapped arguments still compile.
    // The flag picks the preferred flow: true sends "registration", false sends "login".
    APIRequestBuilderLoginUrl(const std::string& challenge, const std::string& loginSuccessURL,
                              const std::string& signupSuccessURL, const std::string& failureURL,
                              bool registration);

    RequestMethod method() const override { return RequestMethod::post; }
    std::string path() const override { return "/v1/users/oauth/login"; }
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    // Complete after construction; params() hands out a copy, so a caller can't alter the record.
    nlohmann::json m_params;
};

// GET "/v1/containers" with "filters": {"container_local_user_id", "container_guid", "salt"}.
class ApiRequestBuilderGetContainerConfigAndShareList final : public ApiRequestable {
public:
    // Takes three texts of the same type in a row: local user id, container guid, salt. Their
    // order has to match at the call.
    ApiRequestBuilderGetContainerConfigAndShareList(const std::string& containerLocalUserId,
                                                    const std::string& containerGuid,
                                                    const std::string& salt);

    RequestMethod method() const override { return RequestMethod::get; }
    std::string path() const override { return "/v1/containers"; }
    // Sent in the query because method() is GET; the object's keys come out in sorted order, so
    // container_guid precedes container_local_user_id and salt.
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    nlohmann::json m_params;
};

// GET "/v1/users/validate-emails" with "emails".
class APIRequestUsersValidateEmails final : public ApiRequestable {
public:
    explicit APIRequestUsersValidateEmails(const std::vector<std::string>& emails);

    RequestMethod method() const override { return RequestMethod::get; }
    std::string path() const override { return "/v1/users/validate-emails"; }
    // The array under "emails" is flattened by encodeQuery() into repeated keys.
    std::optional<nlohmann::json> params() const override { return m_params; }

private:
    nlohmann::json m_params;
};

// POST "/v2/users/identities/items/shares/reject", signed: the encoded reject record as
// parameters and its signing time.
class ApiRequestShareDeclineItem final : public ApiRequestable {
public:
    // Both values are taken as given. The time is passed in, not read from a clock here, so the
    // header carries the very text the caller supplied with the parameters.
    ApiRequestShareDeclineItem(nlohmann::json params, QString authTimestamp)
        : m_params(std::move(params)), m_authTimestamp(std::move(authTimestamp)) {}

    RequestMethod method() const override { return RequestMethod::post; }
    std::string path() const override { return "/v2/users/identities/items/shares/reject"; }
    std::optional<nlohmann::json> params() const override { return m_params; }
    // standardHeaders() sends this as X-Authorization-Timestamp.
    std::optional<QString> authTimestamp() const override { return m_authTimestamp; }

private:
    nlohmann::json m_params;
    QString m_authTimestamp;
};

}  // namespace cofferix
