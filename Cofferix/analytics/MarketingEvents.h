#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "api/ApiRequestable.h"

namespace cofferix {

class APIServiceProtocol;
class PersistentStorage;

// The POST of one milestone to the marketing service. The record's own headers: the key and the
// JSON label (without it the HTTP client would label the body as a form).
class ApiRequestBuilderIterableEvent final : public ApiRequestable {
public:
    ApiRequestBuilderIterableEvent(QString email, QString eventName, QString host, QString apiKey);

    RequestMethod method() const override { return RequestMethod::post; }
    std::string path() const override { return "/api/events/track"; }
    QString host() const override { return m_host; }
    bool shouldAddAuthHeader() const override { return false; }
    std::optional<nlohmann::json> params() const override;
    std::optional<RequestHeaders> headers() const override;

private:
    QString m_email;
    QString m_eventName;
    QString m_host;
    QString m_apiKey;
};

// Sends a new user's milestones, for the signed-in user only. Whatever the answer, nothing is
// logged here, retried or shown. GUI thread.
class MarketingEvents {
public:
    struct Collaborators {
        std::shared_ptr<PersistentStorage> settings;
        std::function<std::shared_ptr<APIServiceProtocol>()> requestService;
        QString baseURL;
        QString apiKey;
    };

    explicit MarketingEvents(Collaborators collaborators);

    // The shared settings, the container's request service and the configured service.
    static MarketingEvents& application();

    // Nothing when no key is configured (empty or blank) or no user is stored.
    void send(const QString& eventName);

private:
    Collaborators m_collaborators;
};

// MarketingEvents::application().send(name): what the identity-creation screens call.
void sendMarketingEvent(const QString& name);

}  // namespace cofferix
