/*
 * Builds the parameter objects for a handful of service calls. Each constructor fills one JSON
 * object, and the two static methods choose a path and parameters and wrap a new record in an
 * ApiRequest. Nothing is sent or encoded here: makeURLRequest() later asks the record for its
 * method, path and parameters, and turns them into a query for GET or a JSON body for POST.
 */
#include "api/ApiRequests.h"

namespace cofferix {

ApiRequest ApiRequestBuilderToken::renewal(const std::optional<QString>& renewToken) {
    const std::string token = renewToken ? renewToken->toStdString() : std::string();
    // The constructor is private, so the record is created with a plain new inside the class and
    // handed straight to the ApiRequest.
    return ApiRequest(
        new ApiRequestBuilderToken(kRenewTokenPath, nlohmann::json{{"renew_token", token}}));
}

ApiRequest ApiRequestBuilderToken::logout() {
    // With nullopt the POST goes out with no body at all, not with an empty JSON object.
    return ApiRequest(new ApiRequestBuilderToken("/v1/users/oauth/logout", std::nullopt));
}

APIRequestBuilderLoginUrl::APIRequestBuilderLoginUrl(const std::string& challenge,
                                                     const std::string& loginSuccessURL,
                                                     const std::string& signupSuccessURL,
                                                     const std::string& failureURL,
                                                     bool registration)
    : m_params{{"challenge", challenge},
               {"login_success_redirect_uri", loginSuccessURL},
               {"signup_success_redirect_uri", signupSuccessURL},
               {"failure_redirect_uri", failureURL},
               {"preferred_flow", registration ? "registration" : "login"}} {}

// The nested object becomes bracketed query keys, for example filters%5Bsalt%5D=x for the salt
// "x".
ApiRequestBuilderGetContainerConfigAndShareList::ApiRequestBuilderGetContainerConfigAndShareList(
    const std::string& containerLocalUserId, const std::string& containerGuid,
    const std::string& salt)
    : m_params{{"filters",
                {{"container_local_user_id", containerLocalUserId},
                 {"container_guid", containerGuid},
                 {"salt", salt}}}} {}

// The list is sent as one emails%5B%5D= pair for each entry; an empty list adds no query at all.
APIRequestUsersValidateEmails::APIRequestUsersValidateEmails(const std::vector<std::string>& emails)
    : m_params{{"emails", emails}} {}

}  // namespace cofferix
