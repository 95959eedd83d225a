/*
 * Sends one request per call to learn what kind of user stands behind each address. Both methods
 * hand requestBody a lambda that builds the request, then pass the resulting body through
 * decodedBody to get the typed model.
 */
#include "api/components/UsersApiComponent.h"

#include "api/ApiRequests.h"
#include "api/components/AccountRequests.h"
#include "api/components/ComponentRequest.h"
#include "api/components/ComponentStreams.h"

namespace cofferix {

rx::Observable<api::APIResponseUsersValidateEmailsModel> UsersApiComponent::requestEmailValidation(
    const std::vector<std::string>& emails, dispatch::Queue* queue) {
    return decodedBody<api::APIResponseUsersValidateEmailsModel>(requestBody(
        m_apiClient,
        [&] {
            auto request = std::make_shared<const APIRequestUsersValidateEmails>(emails);
            checkedObject(*request->params());  // addresses that are not UTF-8 go nowhere
            return request;
        },
        queue));
}

rx::Observable<api::APIResponseEcpUsersValidateModel> EcpUsersApiComponent::validateEmails(
    const api::APIRequestEcpUsersValidatePayload& payload, dispatch::Queue* queue) {
    return decodedBody<api::APIResponseEcpUsersValidateModel>(requestBody(
        m_apiClient,
        [&] { return std::make_shared<const APIRequestEcpUsersValidate>(encodedObject(payload)); },
        queue));
}

}  // namespace cofferix
