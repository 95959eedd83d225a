/*
 * Fills the Help menu and carries out its entries, which open a mail or web address, start the
 * quick tour, call the feedback callback or reveal the log file. Opening the menu triggers
 * buildItems(), which asks the collaborators afresh what is available. The running tour is held in
 * m_onboardingFlow, and the application-wide tooltip dismisser reaches it through this menu.
 */
#include "shell/menus/HelpMenu.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include "onboarding/OnboardingTooltipDismisser.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

HelpMenu::HelpMenu(Collaborators collaborators, QWidget* parent)
    : QMenu(QStringLiteral("Help"), parent), m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("helpMenu"));
    connect(this, &QMenu::aboutToShow, this, &HelpMenu::buildItems);
    // Gives the menu its entries before the first opening, so callers can look them up without
    // showing it.
    buildItems();
}

HelpMenu::~HelpMenu() = default;

bool HelpMenu::isQuickTourAvailable() const {
    return m_collaborators.makeOnboardingFlow && m_collaborators.hasSecretKey() &&
           m_collaborators.userHasLockers() && !m_collaborators.isMigrationInProgress();
}

void HelpMenu::buildItems() {
    // Deletes the previous entries, so a QAction pointer taken from this menu does not survive the
    // next opening.
    clear();
    // The key serves twice: as the lookup for the localized title and as the object name by which
    // an entry can be found.
    const auto add = [this](const char* key, void (HelpMenu::*action)(), bool enabled = true) {
        QAction* item = addAction(uikit::localizedString(QString::fromUtf8(key)));
        item->setObjectName(QString::fromUtf8(key));
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
    };
    add("email_support_menu_item", &HelpMenu::emailSupportItemAction);
    add("quick_tour_menu_item", &HelpMenu::quickTourItemAction, isQuickTourAvailable());
    add("faq_menu_item", &HelpMenu::helpCenterItemAction);
    addSeparator();
    add("feedback_menu_item", &HelpMenu::feedbackItemAction,
        static_cast<bool>(m_collaborators.showManualFeedback));
    addSeparator();
    add("terms_of_service", &HelpMenu::termsOfServiceItemAction);
    add("privacy_policy_item", &HelpMenu::privacyPolicyItemAction);
    addSeparator();
    add("activity_log", &HelpMenu::exportCofferixLogAction);
}

void HelpMenu::emailSupportItemAction() {
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(m_collaborators.supportEmail);
    QDesktopServices::openUrl(mail);
}

void HelpMenu::quickTourItemAction() {
    // Cleared ahead of the checks below, so the flag is reset even when no tour can start.
    m_collaborators.settings->set(defaultsKeys::addFirstFileToolTipShown, false);
    MainWindow* window = m_collaborators.windows->keyMainWindow();
    if (!window || !window->showsSplitView() || !m_collaborators.makeOnboardingFlow) {
        return;
    }
    // The assignment below destroys the old tour, so its popover has to be closed first.
    if (m_onboardingFlow) {
        m_onboardingFlow->closePopover();
    }
    m_onboardingFlow = m_collaborators.makeOnboardingFlow(window->splitView());
    // The dismisser keeps this action beyond the call, hence the QPointer: once the menu is gone
    // it does nothing. It reads m_onboardingFlow when it runs, so it closes the current tour's
    // popover, not that of the tour it was set for.
    OnboardingTooltipDismisser::set([menu = QPointer<HelpMenu>(this)] {
        if (menu && menu->m_onboardingFlow) {
            menu->m_onboardingFlow->closePopover();
        }
    });
    m_onboardingFlow->start(false);
}

void HelpMenu::helpCenterItemAction() {
    openWebPage(m_collaborators.supportBaseURL);
}

void HelpMenu::feedbackItemAction() {
    if (m_collaborators.showManualFeedback) {
        m_collaborators.showManualFeedback();
    }
}

void HelpMenu::termsOfServiceItemAction() {
    openWebPage(m_collaborators.websiteBaseURL + QStringLiteral("/terms-of-service/"));
}

void HelpMenu::privacyPolicyItemAction() {
    openWebPage(m_collaborators.websiteBaseURL + QStringLiteral("/privacy-policy/"));
}

void HelpMenu::openWebPage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
        QDesktopServices::openUrl(url);
    }
}

void HelpMenu::exportCofferixLogAction() {
    // Without a log file the entry does nothing.
    if (const auto file = m_collaborators.logFileURL()) {
        m_collaborators.revealer->showItem(QString::fromStdString(file->string()));
    }
}

}  // namespace cofferix
