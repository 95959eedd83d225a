#pragma once

#include <optional>
#include <variant>

#include "common/CommonError.h"
#include "organizations/services/RootFolderService.h"

namespace cofferix {

// What the invitation screens receive of a failed answer to an invitation.
class OrganizationInviteError {
public:
    enum class Case {
        other,
        usersLimitExcceded,
        userIsMemberOtherOrganization,
        organizationNotFound
    };

    static OrganizationInviteError other(CommonError error) {
        return {Case::other, std::move(error)};
    }
    static OrganizationInviteError usersLimitExcceded() { return {Case::usersLimitExcceded, {}}; }
    static OrganizationInviteError userIsMemberOtherOrganization() {
        return {Case::userIsMemberOtherOrganization, {}};
    }
    static OrganizationInviteError organizationNotFound() {
        return {Case::organizationNotFound, {}};
    }

    // The service's refusals 4025, 4024 and 4008 (of a `custom` error) are their cases; any
    // other application error is `other` unchanged.
    static OrganizationInviteError fromAccept(const CommonError& error);
    static OrganizationInviteError fromDecline(const CommonError& error);
    // An error of the root-folder step that is no application error:
    // other(failedToAcceptInviteToOrganization) with its description.
    static OrganizationInviteError fromAccept(const RootFolderServiceError& error);

    Case kind() const { return m_case; }
    // The application error of `other`; none for the other cases.
    const std::optional<CommonError>& error() const { return m_error; }

    friend bool operator==(const OrganizationInviteError&,
                           const OrganizationInviteError&) = default;

private:
    OrganizationInviteError(Case kind, std::optional<CommonError> error)
        : m_case(kind), m_error(std::move(error)) {}

    Case m_case;
    std::optional<CommonError> m_error;
};

}  // namespace cofferix
