#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/MulticastDelegate.h"
#include "organizations/invitations/OrganizationInviteViewModel.h"
#include "rx/BehaviorRelay.h"
#include "rx/DisposeBag.h"
#include "shell/integrations/LogoutServicePort.h"

namespace cofferix {

// The model behind the invitation screen: the pending invitations, the title, the answers and
// their processing state, and the actions the screen allows. One for the whole run; main queue.
class OrganizationsInvitationsViewModel final : public QObject, public LogoutServiceDelegate {
public:
    using AllowedAction = OrganizationInviteViewModel::AllowedAction;
    enum class InviteProcessingState { idle, processing, completed };

    // Joins the logout service's delegates; the services must outlive the view model.
    OrganizationsInvitationsViewModel(std::vector<OrganizationInvite> invites,
                                      std::shared_ptr<OrganizationInviteServiceProtocol> service,
                                      std::shared_ptr<LogoutServicePort> logoutService);
    ~OrganizationsInvitationsViewModel() override;

    // New items, each at termsNotAccepted; a key held for the previous invitations is released.
    void setInvites(const std::vector<OrganizationInvite>& invites);
    const std::vector<std::shared_ptr<OrganizationInviteViewModel>>& invitations() const {
        return m_invitations;
    }

    QString screenTitle() const;

    void acceptInvite(const std::shared_ptr<OrganizationInviteViewModel>& item);
    void declineInvite(const std::shared_ptr<OrganizationInviteViewModel>& item);
    // One request for every invitation; none without invitations.
    void declineAllInvites();

    // The identity secret key an acceptance sends. Held until an answer succeeds, new invitations
    // are set or the user logs out, so a refused or failed answer can be tried again.
    void setKey(std::optional<CXSecretBytes> key) { m_key = std::move(key); }
    const std::optional<CXSecretBytes>& key() const { return m_key; }

    InviteProcessingState state() const { return m_state; }

    void didLogout() override;

    // Set by the screen. The first is called only when the state changes.
    std::function<void(InviteProcessingState)> onInviteProcessingStateChange;
    std::function<void()> onLogout;
    MulticastDelegate<OrganizationInviteViewModelDelegate> delegates;
    // Written by the screen: {accept, termsAccepted} while the terms are ticked, else
    // termsNotAccepted. Forwarded to every current item on the main queue.
    rx::BehaviorRelay<AllowedAction> allowed{AllowedAction::termsNotAccepted()};

private:
    void startAnswer();
    void finishAnswer(bool declined, std::vector<OrganizationInvite> invites,
                      const std::optional<OrganizationInviteError>& error);
    void changeState(InviteProcessingState state);
    InviteCompletion finisher(bool declined, std::vector<OrganizationInvite> invites,
                              std::shared_ptr<OrganizationInviteViewModel> item);

    const std::shared_ptr<OrganizationInviteServiceProtocol> m_service;
    const std::shared_ptr<LogoutServicePort> m_logoutService;
    InviteProcessingState m_state = InviteProcessingState::idle;
    std::vector<std::shared_ptr<OrganizationInviteViewModel>> m_invitations;
    std::optional<CXSecretBytes> m_key;
    rx::DisposeBag m_bag;
};

}  // namespace cofferix
