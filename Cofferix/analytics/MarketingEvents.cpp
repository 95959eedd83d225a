#include "analytics/MarketingEvents.h"

#include "analytics/AnalyticsHit.h"
#include "api/APIService.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "dispatch/MainQueue.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

ApiRequestBuilderIterableEvent::ApiRequestBuilderIterableEvent(QString email, QString eventName,
                                                               QString host, QString apiKey)
    : m_email(std::move(email)),
      m_eventName(std::move(eventName)),
      m_host(withoutTrailingSlash(std::move(host))),
      m_apiKey(std::move(apiKey)) {}

std::optional<nlohmann::json> ApiRequestBuilderIterableEvent::params() const {
    return nlohmann::json{{"email", m_email.toStdString()},
                          {"eventName", m_eventName.toStdString()}};
}

std::optional<RequestHeaders> ApiRequestBuilderIterableEvent::headers() const {
    return RequestHeaders{{QStringLiteral("Api-Key"), m_apiKey},
                          {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

MarketingEvents::MarketingEvents(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

MarketingEvents& MarketingEvents::application() {
    static MarketingEvents events(Collaborators{
        PersistentStorage::shared(),
        [] { return dependencyResolver().resolve<APIServiceProtocol>(); },
        DeploymentConfig::current().marketingBaseURL, DeploymentConfig::current().marketingApiKey});
    return events;
}

void MarketingEvents::send(const QString& eventName) {
    // Without a configured key there is no marketing account to send to: the address stays here.
    if (m_collaborators.apiKey.trimmed().isEmpty()) {
        return;
    }
    const auto user = currentUser(*m_collaborators.settings);
    if (!user) {
        return;
    }
    auto request = std::make_shared<ApiRequestBuilderIterableEvent>(
        QString::fromStdString(user->email), eventName, m_collaborators.baseURL,
        m_collaborators.apiKey);
    // The key is the marketing service's, not the account's: a refusal renews no token.
    RequestOptions options;
    options.renewal = false;
    (void)m_collaborators.requestService()->executeRequest(
        request, &dispatch::main(), [](RequestResult) {}, options);
}

void sendMarketingEvent(const QString& name) {
    MarketingEvents::application().send(name);
}

}  // namespace cofferix
