/*
 * Turns the user's answers to pending invitations into service calls and reports how they ended.
 * An answer sets the state to processing and sends a request whose completion comes from finisher;
 * that completion runs finishAnswer, which sets completed, tells the delegates and, on success,
 * drops the key. Separately, the constructor links the screen-wide relay of allowed actions to the
 * items, so a value accepted there reaches whichever items are current when it is delivered.
 */
#include "organizations/invitations/OrganizationsInvitationsViewModel.h"

#include <QPointer>

#include "organizations/invitations/OrganizationResources.h"
#include "rx/Scheduler.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

OrganizationsInvitationsViewModel::OrganizationsInvitationsViewModel(
    std::vector<OrganizationInvite> invites,
    std::shared_ptr<OrganizationInviteServiceProtocol> service,
    std::shared_ptr<LogoutServicePort> logoutService)
    : m_service(std::move(service)), m_logoutService(std::move(logoutService)) {
    // The logout service may be null; the destructor makes the same check before it takes this
    // object out of the delegates again.
    if (m_logoutService) {
        m_logoutService->delegates.add(this);
    }
    setInvites(invites);
    for (const auto& item : m_invitations) {
        item->allowed.accept(AllowedAction::termsNotAccepted());
    }
    // A value may still be on its way through the main scheduler when the view model goes, so the
    // subscriber holds a weak pointer and checks it on delivery.
    QPointer<OrganizationsInvitationsViewModel> self(this);
    m_bag.insert(allowed.asObservable()
                     .observeOn(rx::MainScheduler())
                     .subscribe([self](const AllowedAction& value) {
                         if (!self) {
                             return;
                         }
                         // A copy: a value sent on by an item may not replace the list under us.
                         const auto items = self->m_invitations;
                         for (const auto& item : items) {
                             item->allowed.accept(value);
                         }
                     }));
}

OrganizationsInvitationsViewModel::~OrganizationsInvitationsViewModel() {
    if (m_logoutService) {
        m_logoutService->delegates.remove(this);
    }
}

// Builds the new list aside and then replaces the old one; an empty argument leaves no
// invitations. An old item whose answer is still pending lives on in that answer's completion.
void OrganizationsInvitationsViewModel::setInvites(const std::vector<OrganizationInvite>& invites) {
    m_key.reset();
    std::vector<std::shared_ptr<OrganizationInviteViewModel>> items;
    items.reserve(invites.size());
    for (const auto& invite : invites) {
        items.push_back(std::make_shared<OrganizationInviteViewModel>(invite));
    }
    m_invitations = std::move(items);
}

QString OrganizationsInvitationsViewModel::screenTitle() const {
    loadOrganizationResources();
    // A single invitation passes its organisation's title to the string as an argument; any other
    // number, zero included, passes the count alone.
    if (m_invitations.size() == 1) {
        return uikit::pluralLocalizedString(
            QStringLiteral("org_invite_screen_title"), 1,
            {QString::fromStdString(m_invitations.front()->invite.organization.title)});
    }
    return uikit::pluralLocalizedString(QStringLiteral("org_invite_screen_title"),
                                        static_cast<int>(m_invitations.size()));
}

void OrganizationsInvitationsViewModel::acceptInvite(
    const std::shared_ptr<OrganizationInviteViewModel>& item) {
    if (!item) {
        return;
    }
    // Processing is set before the request goes out, so a service that completes at once still
    // leaves the state at completed.
    startAnswer();
    item->organizationInviteService->acceptInvite(item->invite.organization.uuid, m_key,
                                                  finisher(false, {item->invite}, item));
}

void OrganizationsInvitationsViewModel::declineInvite(
    const std::shared_ptr<OrganizationInviteViewModel>& item) {
    if (!item) {
        return;
    }
    startAnswer();
    auto finish = finisher(true, {item->invite}, item);
    item->organizationInviteService->declineInvites(
        {item->invite.organization.uuid},
        [finish](const std::optional<OrganizationInviteError>& result) {
            // The finisher changes the state and calls the delegates, which belong to the main
            // queue, so the service's result is taken there first.
            completeOnMainQueue(result, finish);
        });
}

void OrganizationsInvitationsViewModel::declineAllInvites() {
    std::vector<OrganizationInvite> invites;
    std::vector<std::string> uuids;
    for (const auto& item : m_invitations) {
        invites.push_back(item->invite);
        uuids.push_back(item->invite.organization.uuid);
    }
    // Returning before startAnswer matters: with no request sent, no completion would come to move
    // the state on from processing.
    if (invites.empty()) {
        return;
    }
    startAnswer();
    m_service->declineInvites(uuids, finisher(true, std::move(invites), nullptr));
}

void OrganizationsInvitationsViewModel::didLogout() {
    // The key is dropped first, so it is already gone when the onLogout handler runs.
    m_key.reset();
    if (onLogout) {
        onLogout();
    }
}

void OrganizationsInvitationsViewModel::startAnswer() {
    changeState(InviteProcessingState::processing);
}

void OrganizationsInvitationsViewModel::changeState(InviteProcessingState state) {
    // The state is stored before the handler is called, so a handler that reads state() sees the
    // new value. Two answers in a row report processing, completed, processing, completed; a
    // second processing set while one is running reports nothing.
    const InviteProcessingState previous = m_state;
    m_state = state;
    if (previous != state && onInviteProcessingStateChange) {
        onInviteProcessingStateChange(state);
    }
}

InviteCompletion OrganizationsInvitationsViewModel::finisher(
    bool declined, std::vector<OrganizationInvite> invites,
    std::shared_ptr<OrganizationInviteViewModel> item) {
    // An answer that arrives after the view model is gone is dropped without a call to the
    // delegates.
    QPointer<OrganizationsInvitationsViewModel> self(this);
    // The item rides along so that it lives until its answer is back.
    return [self, declined, invites = std::move(invites),
            item = std::move(item)](const std::optional<OrganizationInviteError>& error) {
        if (self) {
            self->finishAnswer(declined, invites, error);
        }
    };
}

void OrganizationsInvitationsViewModel::finishAnswer(
    bool declined, std::vector<OrganizationInvite> invites,
    const std::optional<OrganizationInviteError>& error) {
    changeState(InviteProcessingState::completed);
    // A delegate may destroy the view model while it is being told, so this pointer is checked
    // before the key is touched. The invitations are this call's own copy and stay the same for
    // every delegate, even if one of them sets a new list.
    QPointer<OrganizationsInvitationsViewModel> self(this);
    delegates.invoke([&](OrganizationInviteViewModelDelegate& delegate) {
        delegate.didProcessInvites(declined, invites, error);
    });
    // A refused or failed answer keeps the key for the retry; the delegates have seen it.
    if (self && !error) {
        m_key.reset();
    }
}

}  // namespace cofferix
