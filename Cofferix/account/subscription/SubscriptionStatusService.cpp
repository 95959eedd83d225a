/*
 * Fetches the user's services, keeps the active ones as JSON in the settings and answers plan and
 * expiry questions from that stored copy. An answer passes through handleAnswer, which decodes,
 * filters, stores, notifies the delegates and then runs the completion, in that order. The getters
 * decode the stored bytes anew on each call, so no parsed list is cached in the object.
 */
#include "account/subscription/SubscriptionStatusService.h"

#include "VexoLogger/Logger.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "api/ResponseDecoding.h"
#include "api/records/JsonWriter.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

const vexo::LogCall& updateCall() {
    static const vexo::LogCall call{.function = "updateSubscriptionExpirationInfo(completion:)"};
    return call;
}

}  // namespace

std::shared_ptr<SubscriptionStatusService> SubscriptionStatusService::create(
    std::shared_ptr<APIServiceProtocol> apiService, std::shared_ptr<PersistentStorage> settings,
    vexo::Logger& logger) {
    // The constructor is private, out of reach of std::make_shared. Ownership by a shared_ptr is
    // also what lets weak_from_this work in the fetch.
    return std::shared_ptr<SubscriptionStatusService>(
        new SubscriptionStatusService(std::move(apiService), std::move(settings), logger));
}

void SubscriptionStatusService::updateSubscriptionExpirationInfo(AccountCompletion completion) {
    // The callback holds a weak reference, so a pending request does not keep the service alive;
    // the lock inside holds it while the answer is handled.
    const std::weak_ptr<SubscriptionStatusService> weakSelf = weak_from_this();
    m_apiService->executeRequest(
        std::make_shared<ApiRequestBuilderServices>(), nullptr,
        [weakSelf, completion = std::move(completion)](RequestResult result) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (const auto* error = std::get_if<CommonError>(&result)) {
                self->m_logger.error(
                    "Failed to update subscription: " + error->errorDescription().toStdString(),
                    updateCall());
                if (completion) {
                    completion(*error);
                }
                return;
            }
            self->handleAnswer(std::get<QByteArray>(result), completion);
        });
}

void SubscriptionStatusService::handleAnswer(const QByteArray& body,
                                             const AccountCompletion& completion) {
    const auto services = decode<std::vector<Service>>(body, true, m_logger);
    if (!services) {
        m_logger.info("Subscriptions failed to parse from JSON", updateCall());
        if (completion) {
            completion(CommonError::failedToDecode());
        }
        return;
    }
    std::vector<Service> active;
    std::copy_if(services->begin(), services->end(), std::back_inserter(active),
                 [](const Service& service) { return service.active; });
    std::optional<QByteArray> stored;
    try {
        const std::string text = api::writeValue(active).dump();
        stored = QByteArray(text.data(), static_cast<int>(text.size()));
    } catch (const nlohmann::json::exception&) {
        logEncodeFailure(m_logger, "Optional<" + recordName<std::vector<Service>>() + ">");
    }
    m_settings->set(defaultsKeys::currentUserServices, stored);
    // Has to follow the set above, because userPlan() reads the settings again and would otherwise
    // report the plan from before this fetch.
    m_delegates.invoke([this](SubscriptionStatusServiceDelegate& delegate) {
        delegate.subscriptionStatusChanged(userPlan());
    });
    if (completion) {
        completion(std::nullopt);
    }
}

std::optional<std::vector<Service>> SubscriptionStatusService::storedServices() const {
    const auto stored = m_settings->get(defaultsKeys::currentUserServices);
    if (!stored) {
        return std::nullopt;
    }
    return decode<std::vector<Service>>(*stored, true, m_logger);
}

UserPlan SubscriptionStatusService::userPlan() const {
    const auto services = storedServices();
    // The view points into services, which lives until the function returns. With no stored list
    // or an empty one the text is "Freemium", which the lookup below turns back into freemium.
    const std::string_view text = services && !services->empty()
                                      ? std::string_view(services->front().subscriptionType)
                                      : rawText(UserPlan::freemium);
    return userPlanFromRaw(text).value_or(UserPlan::freemium);
}

std::optional<std::chrono::sys_seconds> SubscriptionStatusService::subscriptionExpirationDate()
    const {
    const auto services = storedServices();
    if (!services) {
        return std::nullopt;
    }
    for (const auto& service : *services) {
        if (service.info.identifier == Service::Info::Identifier::locker) {
            return service.expiresAt;
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
