/*
 * Runs each answer to an invitation as a chain of callbacks: the request goes out, the stored user
 * is refreshed, and an acceptance then goes on to the root folder step. The first failing step
 * ends the chain and its error is mapped by fromAccept or fromDecline. The callbacks hold the
 * service weakly and lock it again after each wait, so a pending request does not keep it alive.
 * The free functions at the end decide whether invitations are due, post results and send the
 * screen's tracking events.
 */
#include "organizations/services/OrganizationInviteService.h"

#include <variant>

#include "analytics/Tracker.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "dispatch/MainQueue.h"
#include "organizations/services/OrganizationInviteRequests.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

std::shared_ptr<OrganizationInviteService> OrganizationInviteService::create(
    Collaborators collaborators) {
    // The constructor is private, which std::make_shared cannot reach. The object must be owned by
    // a shared_ptr, or weak_from_this() in the operations would give an empty pointer and each
    // chain would stop after its request.
    return std::shared_ptr<OrganizationInviteService>(
        new OrganizationInviteService(std::move(collaborators)));
}

// The server has accepted the invitation once the first request succeeds. An error from the
// refresh or from the folder step is reported in the same way, so an error here does not prove
// that the invitation is still open.
void OrganizationInviteService::acceptInvite(const std::string& organizationUuid,
                                             const std::optional<CXSecretBytes>& key,
                                             InviteCompletion completion) {
    // Each exit below goes through this one closure, so even the early return for a missing
    // identity posts its result instead of calling back inside the call. It is copied into each
    // nested callback.
    auto finish =
        [completion = std::move(completion)](const std::optional<OrganizationInviteError>& result) {
            completeOnMainQueue(result, completion);
        };
    const auto user = currentUser(*m_collaborators.storage);
    // Only a missing identity stops the call before a request is made. An identity without keys
    // goes on and sends a null key id.
    if (!user || !user->identity) {
        finish(OrganizationInviteError::other(CommonError::identityNotFound()));
        return;
    }
    const std::weak_ptr<OrganizationInviteService> weakSelf = weak_from_this();
    m_collaborators.apiService->executeRequest(
        std::make_shared<ApiRequestEcpInvitesAccept>(organizationUuid, *user->identity), nullptr,
        [weakSelf, key, finish](RequestResult result) {
            if (const auto* error = std::get_if<CommonError>(&result)) {
                finish(OrganizationInviteError::fromAccept(*error));
                return;
            }
            const auto self = weakSelf.lock();
            if (!self) {
                // The request has succeeded but the service is gone, so nobody is left to refresh
                // the user.
                finish(OrganizationInviteError::other(CommonError::unknown()));
                return;
            }
            // The refresh has to come before the folder step, which reads the user back from
            // storage and needs the organization key found there.
            refreshStoredUser(
                *self->m_collaborators.apiService, self->m_collaborators.storage,
                [weakSelf, key, finish](const std::optional<CommonError>& failed) {
                    if (failed) {
                        finish(OrganizationInviteError::fromAccept(*failed));
                        return;
                    }
                    const auto self = weakSelf.lock();
                    if (!self) {
                        finish(OrganizationInviteError::other(CommonError::failedToUpdateUser()));
                        return;
                    }
                    self->m_collaborators.rootFolderService->createRootFolderIfNeeded(
                        key, [finish](const std::optional<RootFolderStepError>& stepFailed) {
                            if (!stepFailed) {
                                finish(std::nullopt);
                            } else {
                                // The step fails with either a CommonError or a
                                // RootFolderServiceError, so fromAccept needs an overload for each
                                // alternative of the variant.
                                std::visit(
                                    [&](const auto& error) {
                                        finish(OrganizationInviteError::fromAccept(error));
                                    },
                                    *stepFailed);
                            }
                        });
                });
        });
}

// There is no check before the request, so an empty list is sent as well. The completion is called
// straight from the request's or the refresh's callback, without the extra post that acceptInvite
// makes.
void OrganizationInviteService::declineInvites(const std::vector<std::string>& organizationUuids,
                                               InviteCompletion completion) {
    const std::weak_ptr<OrganizationInviteService> weakSelf = weak_from_this();
    m_collaborators.apiService->executeRequest(
        std::make_shared<ApiRequestEcpInvitesDecline>(organizationUuids), nullptr,
        [weakSelf, completion = std::move(completion)](RequestResult result) {
            if (const auto* error = std::get_if<CommonError>(&result)) {
                completion(OrganizationInviteError::fromDecline(*error));
                return;
            }
            const auto self = weakSelf.lock();
            if (!self) {
                completion(OrganizationInviteError::other(CommonError::unknown()));
                return;
            }
            refreshStoredUser(*self->m_collaborators.apiService, self->m_collaborators.storage,
                              [completion](const std::optional<CommonError>& failed) {
                                  if (failed) {
                                      completion(OrganizationInviteError::fromDecline(*failed));
                                  } else {
                                      completion(std::nullopt);
                                  }
                              });
        });
}

bool userHasPendingOrganizationInvites() {
    return userHasPendingOrganizationInvites(currentUser(*PersistentStorage::shared()));
}

// Absent and empty invitation lists both give false, and so does membership: a user with two
// invitations and an organizationUser is not asked.
bool userHasPendingOrganizationInvites(const std::optional<User>& user) {
    return user && !user->organizationUser && user->organizationInvites &&
           !user->organizationInvites->empty();
}

void completeOnMainQueue(const std::optional<OrganizationInviteError>& result,
                         InviteCompletion completion) {
    // The result is copied into the closure because the caller's reference may be gone by the time
    // the queue runs it.
    dispatch::main().async([result, completion = std::move(completion)] { completion(result); });
}

namespace {

// The events differ only in action and label; the value is 0 and the remaining fields stay unset.
void trackBusinessInvite(EventAction action, const QString& label) {
    Tracker::trackEvent(TrackableEvent{EventCategory::businessInvite, action, label, 0,
                                       std::nullopt, std::nullopt, std::nullopt});
}

}  // namespace

void trackInviteScreen() {
    trackBusinessInvite(EventAction::inviteScreen, QString());
}

void trackDeclineInvitation() {
    trackBusinessInvite(EventAction::declineInvitation, QStringLiteral("declineInvitation"));
}

// Shares its action with the single decline, so only the plural label tells the two apart.
void trackDeclineInvitations() {
    trackBusinessInvite(EventAction::declineInvitation, QStringLiteral("declineInvitations"));
}

}  // namespace cofferix
