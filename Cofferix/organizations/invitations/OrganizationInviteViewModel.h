#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "account/records/OrganizationInvite.h"
#include "foundation/Injected.h"
#include "organizations/services/OrganizationInviteService.h"
#include "rx/BehaviorRelay.h"

namespace cofferix {

// One pending invitation as the invitation screen shows it, with the service that answers it and
// the actions the screen currently allows. Shared by its holders; main queue.
class OrganizationInviteViewModel {
public:
    // A set of single-bit actions over a raw value; only {termsNotAccepted} (1) and
    // {accept, termsAccepted} (6) occur while the program runs.
    class AllowedAction {
    public:
        static constexpr std::int64_t kTermsNotAccepted = 1;
        static constexpr std::int64_t kAccept = 2;
        static constexpr std::int64_t kTermsAccepted = 4;

        constexpr AllowedAction() = default;
        constexpr explicit AllowedAction(std::int64_t rawValue) : m_rawValue(rawValue) {}
        // The union of the members listed.
        constexpr AllowedAction(std::initializer_list<AllowedAction> members) {
            for (const AllowedAction member : members) {
                m_rawValue |= member.m_rawValue;
            }
        }

        static constexpr AllowedAction termsNotAccepted() {
            return AllowedAction(kTermsNotAccepted);
        }
        static constexpr AllowedAction accept() { return AllowedAction(kAccept); }
        static constexpr AllowedAction termsAccepted() { return AllowedAction(kTermsAccepted); }

        constexpr std::int64_t rawValue() const { return m_rawValue; }
        constexpr bool isEmpty() const { return m_rawValue == 0; }
        // Every bit of `other` is set here.
        constexpr bool contains(AllowedAction other) const {
            return (m_rawValue & other.m_rawValue) == other.m_rawValue;
        }

        friend constexpr AllowedAction operator|(AllowedAction a, AllowedAction b) {
            return AllowedAction(a.m_rawValue | b.m_rawValue);
        }
        friend constexpr AllowedAction operator&(AllowedAction a, AllowedAction b) {
            return AllowedAction(a.m_rawValue & b.m_rawValue);
        }
        friend constexpr AllowedAction operator^(AllowedAction a, AllowedAction b) {
            return AllowedAction(a.m_rawValue ^ b.m_rawValue);
        }
        // `a` without the bits of `b`.
        friend constexpr AllowedAction operator-(AllowedAction a, AllowedAction b) {
            return AllowedAction(a.m_rawValue & ~b.m_rawValue);
        }
        friend constexpr bool operator==(AllowedAction, AllowedAction) = default;

    private:
        std::int64_t m_rawValue = 0;
    };

    explicit OrganizationInviteViewModel(OrganizationInvite invite) : invite(std::move(invite)) {}

    // Taken from the dependency set when the item is made.
    Injected<OrganizationInviteServiceProtocol> organizationInviteService;
    const OrganizationInvite invite;
    // Starts with termsNotAccepted; replays its latest value and never ends.
    rx::BehaviorRelay<AllowedAction> allowed{AllowedAction::termsNotAccepted()};
};

// Told when an answer to invitations has finished. Implementers are QObjects, held weakly.
class OrganizationInviteViewModelDelegate {
public:
    virtual ~OrganizationInviteViewModelDelegate() = default;
    // `declined` after a decline of one or all, false after an acceptance; `invites` the answered
    // invitations; `error` none on success.
    virtual void didProcessInvites(bool declined, const std::vector<OrganizationInvite>& invites,
                                   const std::optional<OrganizationInviteError>& error) = 0;
};

}  // namespace cofferix
