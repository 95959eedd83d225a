#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "common/CommonError.h"
#include "common/analytics/TrackableEvent.h"

namespace cofferix {

class ApplicationActivation;
class DialogPresenter;
class SubscriptionStatusServiceProtocol;

// The moment a user upgrades: opens the upgrade page and fetches the user's services again when
// the user comes back (or at once when the purchase is said to be made), then tells whether the
// payment arrived, starts the cloud lockers' sync for a paying user, calls its owner back and
// reports the result. GUI thread; nothing happens for a result that arrives once it is gone.
class SubscriptionInfoUpdater final : public QObject {
    Q_OBJECT
public:
    enum class Source { openUrl, other };

    struct Collaborators {
        // Required.
        std::shared_ptr<SubscriptionStatusServiceProtocol> subscriptionService;
        // Absent ones are skipped: no alert, no event, nothing opened.
        std::shared_ptr<DialogPresenter> dialogs;
        std::function<void(const TrackableEvent&)> track;
        std::function<void(const QUrl&)> openURL;
        // The product's web site: an origin without trailing slash.
        QString websiteBaseURL;
        // Null: the process's one.
        ApplicationActivation* activation = nullptr;
        // The cloud lockers' sync timers; absent, nothing starts.
        std::function<void()> startSyncTimers;
    };

    SubscriptionInfoUpdater(Collaborators collaborators, Source source,
                            std::function<void()> onSuccess, QObject* parent = nullptr);
    ~SubscriptionInfoUpdater() override;

    // The site's upgrade page with the campaign's query items; invalid when the address is not
    // a URL.
    static QUrl upgradePageURL(const QString& websiteBaseURL);

    // From now on `source` is openUrl; the next activation of the application fetches the
    // services once.
    void openUpgradePage();
    // Stops waiting for the activation and fetches the services now.
    void updateSubscriptionExpirationInfo();

    Source source() const { return m_source; }
    bool waitsForActivation() const { return bool(m_activationConnection); }

    std::function<void()> onSuccess;

private:
    void handleResult(const std::optional<CommonError>& failure);
    void showAlert(const QString& messageKey);

    const Collaborators m_collaborators;
    Source m_source;
    QMetaObject::Connection m_activationConnection;
};

}  // namespace cofferix
