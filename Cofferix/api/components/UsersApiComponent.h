#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/APIService.h"
#include "api/records/EmailValidationRecords.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

// Which kind of user stands behind each address, for a user outside any organisation. The
// addresses travel in the GET query (the service's protocol).
class UsersApiComponentProtocol {
public:
    virtual ~UsersApiComponentProtocol() = default;
    virtual rx::Observable<api::APIResponseUsersValidateEmailsModel> requestEmailValidation(
        const std::vector<std::string>& emails, dispatch::Queue* queue) = 0;
};

class UsersApiComponent final : public UsersApiComponentProtocol {
public:
    explicit UsersApiComponent(std::shared_ptr<APIServiceProtocol> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    rx::Observable<api::APIResponseUsersValidateEmailsModel> requestEmailValidation(
        const std::vector<std::string>& emails, dispatch::Queue* queue) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
};

// The same question for an organisation member, against the organisation. A payload that does
// not encode fails with CommonError jsonParsingFailed and nothing is sent.
class EcpUsersApiComponentProtocol {
public:
    virtual ~EcpUsersApiComponentProtocol() = default;
    virtual rx::Observable<api::APIResponseEcpUsersValidateModel> validateEmails(
        const api::APIRequestEcpUsersValidatePayload& payload, dispatch::Queue* queue) = 0;
};

class EcpUsersApiComponent final : public EcpUsersApiComponentProtocol {
public:
    explicit EcpUsersApiComponent(std::shared_ptr<APIServiceProtocol> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    rx::Observable<api::APIResponseEcpUsersValidateModel> validateEmails(
        const api::APIRequestEcpUsersValidatePayload& payload, dispatch::Queue* queue) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, UsersApiComponentProtocol);
COFFERIX_SERVICE_NAME(cofferix, EcpUsersApiComponentProtocol);
