#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/records/User.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "organizations/services/OrganizationInviteError.h"
#include "organizations/services/RootFolderService.h"

namespace cofferix {

class APIServiceProtocol;
class PersistentStorage;
class UserServiceProtocol;

// None on success.
using InviteCompletion = std::function<void(const std::optional<OrganizationInviteError>&)>;

// Answers the signed-in user's organisation invitations, then stores the user afresh; an
// acceptance also makes sure the organisation root folder exists. Main queue; every completion
// runs once, on the main queue.
class OrganizationInviteServiceProtocol {
public:
    virtual ~OrganizationInviteServiceProtocol() = default;

    // `key`: the identity's secret key, none when the caller has none left. The completion is
    // always posted, so it runs after the call has returned.
    virtual void acceptInvite(const std::string& organizationUuid,
                              const std::optional<CXSecretBytes>& key,
                              InviteCompletion completion) = 0;
    virtual void declineInvites(const std::vector<std::string>& organizationUuids,
                                InviteCompletion completion) = 0;
};

class OrganizationInviteService final
    : public OrganizationInviteServiceProtocol,
      public std::enable_shared_from_this<OrganizationInviteService> {
public:
    struct Collaborators {
        std::shared_ptr<APIServiceProtocol> apiService;
        // Held, as the registration hands it over; no operation uses it.
        std::shared_ptr<UserServiceProtocol> userService;
        std::shared_ptr<RootFolderServiceProtocol> rootFolderService;
        std::shared_ptr<PersistentStorage> storage;
    };
    static std::shared_ptr<OrganizationInviteService> create(Collaborators collaborators);

    void acceptInvite(const std::string& organizationUuid, const std::optional<CXSecretBytes>& key,
                      InviteCompletion completion) override;
    void declineInvites(const std::vector<std::string>& organizationUuids,
                        InviteCompletion completion) override;

private:
    explicit OrganizationInviteService(Collaborators collaborators)
        : m_collaborators(std::move(collaborators)) {}

    const Collaborators m_collaborators;
};

// Whether the invitation screen is due: a stored user who is no member and has invitations.
bool userHasPendingOrganizationInvites();
bool userHasPendingOrganizationInvites(const std::optional<User>& user);

// Posts the result to the main queue: the caller returns first.
void completeOnMainQueue(const std::optional<OrganizationInviteError>& result,
                         InviteCompletion completion);

// The invitation screen's events (category businessInvite).
void trackInviteScreen();
void trackDeclineInvitation();
void trackDeclineInvitations();

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, OrganizationInviteServiceProtocol);
