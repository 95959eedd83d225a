#include "organizations/services/OrganizationInviteError.h"

namespace cofferix {

OrganizationInviteError OrganizationInviteError::fromAccept(const CommonError& error) {
    if (error.kind() == CommonError::Case::custom && error.backendErrorCode()) {
        switch (*error.backendErrorCode()) {
            case 4025:
                return usersLimitExcceded();
            case 4024:
                return userIsMemberOtherOrganization();
            case 4008:
                return organizationNotFound();
            default:
                break;
        }
    }
    return other(error);
}

OrganizationInviteError OrganizationInviteError::fromDecline(const CommonError& error) {
    // The same table: only the answer to errors of other kinds differs, and a decline has none.
    return fromAccept(error);
}

OrganizationInviteError OrganizationInviteError::fromAccept(const RootFolderServiceError& error) {
    return other(CommonError::failedToAcceptInviteToOrganization(error.localizedDescription));
}

}  // namespace cofferix
