/*
 * Carries an upgrade from opening the web page to reporting the result. openUpgradePage registers
 * for the next activation and opens the page; that activation, or a direct call, starts the fetch,
 * and the service's answer ends in handleResult. The connection handle doubles as the waiting
 * state: set means a fetch is due on return. The source decides whether a completed check is
 * announced by an alert.
 */
#include "plans/SubscriptionInfoUpdater.h"

#include <QPointer>
#include <QUrlQuery>

#include "account/subscription/SubscriptionStatusService.h"
#include "plans/ApplicationActivation.h"
#include "shell/DialogPresenter.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

SubscriptionInfoUpdater::SubscriptionInfoUpdater(Collaborators collaborators, Source source,
                                                 std::function<void()> onSuccess, QObject* parent)
    : QObject(parent),
      onSuccess(std::move(onSuccess)),
      m_collaborators(std::move(collaborators)),
      m_source(source) {}

SubscriptionInfoUpdater::~SubscriptionInfoUpdater() {
    disconnect(m_activationConnection);
}

QUrl SubscriptionInfoUpdater::upgradePageURL(const QString& websiteBaseURL) {
    // Parsing strictly is not enough: a base of just "shop" gives the relative path
    // "shop/upgrade/", which is valid but has no scheme or host, so those are tested as well.
    QUrl url(websiteBaseURL + QStringLiteral("/upgrade/"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return {};
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("utm_campaign"), QStringLiteral("cofferix_go_cloud_premium"));
    query.addQueryItem(QStringLiteral("utm_medium"), QStringLiteral("app"));
    // The site's statistics count this program's visitors under its own platform.
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("linux"));
    url.setQuery(query);
    return url;
}

void SubscriptionInfoUpdater::openUpgradePage() {
    m_source = Source::openUrl;
    // One registration however often the page is opened, so one activation fetches once.
    if (!m_activationConnection) {
        // Connected before the page opens, so the registration is in place by the time the user
        // comes back.
        ApplicationActivation& activation = m_collaborators.activation
                                                ? *m_collaborators.activation
                                                : ApplicationActivation::shared();
        m_activationConnection = connect(&activation, &ApplicationActivation::didBecomeActive, this,
                                         [this] { updateSubscriptionExpirationInfo(); });
    }
    const QUrl url = upgradePageURL(m_collaborators.websiteBaseURL);
    if (url.isValid() && m_collaborators.openURL) {
        m_collaborators.openURL(url);
    }
}

void SubscriptionInfoUpdater::updateSubscriptionExpirationInfo() {
    // Dropped before the fetch, so a second signal for the same return starts nothing. With the
    // handle empty, a later openUpgradePage can register again.
    disconnect(m_activationConnection);
    m_activationConnection = {};
    // The answer may come after the updater is destroyed; the guarded pointer then turns it into a
    // no-op.
    QPointer<SubscriptionInfoUpdater> weakSelf(this);
    m_collaborators.subscriptionService->updateSubscriptionExpirationInfo(
        [weakSelf](const std::optional<CommonError>& failure) {
            if (weakSelf) {
                weakSelf->handleResult(failure);
            }
        });
}

// A failed fetch shows the alert whatever the source and skips onSuccess, so the owner's window
// stays open. A completed one calls onSuccess even for a freemium plan. For example, freemium with
// Source::other gives the label "Payment is not received yet", the not-subscribed alert and the
// callback; a paid plan with openUrl gives "Success", starts the timers and shows no alert.
void SubscriptionInfoUpdater::handleResult(const std::optional<CommonError>& failure) {
    // The owner's callback may end this updater; the event is still reported.
    const auto track = m_collaborators.track;
    QString label;
    if (failure) {
        showAlert(QStringLiteral("user_not_subscribed_alert_text"));
        label = failure->errorDescription();
    } else {
        const bool paid = m_collaborators.subscriptionService->userPlan() != UserPlan::freemium;
        label = paid ? QStringLiteral("Success") : QStringLiteral("Payment is not received yet");
        if (paid && m_collaborators.startSyncTimers) {
            m_collaborators.startSyncTimers();
        }
        if (m_source == Source::other) {
            showAlert(paid ? QStringLiteral("user_subscribed_alert_text")
                           : QStringLiteral("user_not_subscribed_alert_text"));
        }
        // Copied because the callback may destroy this object, and with it the member being run.
        // After the call only the locals track and label are used.
        if (const auto callback = onSuccess) {
            callback();
        }
    }
    if (track) {
        track(TrackableEvent{EventCategory::userOnboarding,
                             EventAction::upgradeToFullVersionResults, label, 0});
    }
}

void SubscriptionInfoUpdater::showAlert(const QString& messageKey) {
    if (!m_collaborators.dialogs) {
        return;
    }
    uikit::AlertInformationDataProviding alert;
    alert.title = uikit::localizedString(messageKey);
    alert.firstButtonTitle = uikit::localizedString(QStringLiteral("close"));
    // The alert has just a close button, so the answer needs no handling.
    m_collaborators.dialogs->showAlert(alert, [](DialogPresenter::AlertButton) {});
}

}  // namespace cofferix
