#pragma once

#include <QMenu>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/FileManager.h"
#include "onboarding/OnboardingIntroFlow.h"

namespace cofferix {

class MainWindowAccessProviderProtocol;
class PersistentStorage;

// The Help menu: support mail, quick tour, FAQ, feedback, terms, privacy and the activity log.
// Its ten entries are built again every time it is about to open. GUI thread.
class HelpMenu final : public QMenu {
    Q_OBJECT
public:
    struct Collaborators {
        std::function<bool()> hasSecretKey;
        std::function<bool()> userHasLockers;
        std::function<bool()> isMigrationInProgress;
        // Makes the tour over the split pane; empty while there is no tour.
        std::function<std::unique_ptr<OnboardingIntroFlow>(QWidget* splitPane)> makeOnboardingFlow;
        // Shows the feedback window in its manual flow; empty while there is none.
        std::function<void()> showManualFeedback;
        std::shared_ptr<MainWindowAccessProviderProtocol> windows;
        std::shared_ptr<PersistentStorage> settings;
        std::shared_ptr<desktop::FileManager> revealer;
        std::function<std::optional<std::filesystem::path>()> logFileURL;
        // The deployment's support address and the bases of the support and product sites.
        QString supportEmail;
        QString supportBaseURL;
        QString websiteBaseURL;
    };

    explicit HelpMenu(Collaborators collaborators, QWidget* parent = nullptr);
    ~HelpMenu() override;

    void buildItems();
    bool isQuickTourAvailable() const;

    void emailSupportItemAction();
    void quickTourItemAction();
    void helpCenterItemAction();
    void feedbackItemAction();
    void termsOfServiceItemAction();
    void privacyPolicyItemAction();
    void exportCofferixLogAction();

private:
    void openWebPage(const QString& address);

    Collaborators m_collaborators;
    std::unique_ptr<OnboardingIntroFlow> m_onboardingFlow;
};

}  // namespace cofferix
