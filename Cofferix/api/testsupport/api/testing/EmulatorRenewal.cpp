/*
 * Renews an account's token through the service and lets callers that ask during a renewal share
 * it. refreshToken() hands out one stored observable until forget() clears it, on completion or
 * disposal. The request starts on subscription, and its answer is written to the store before the
 * new token is passed on.
 */
#include "api/testing/EmulatorRenewal.h"

#include <nlohmann/json.hpp>

#include "api/ApiRequests.h"
#include "storage/keychain/KeychainStringStore.h"

namespace apitest {

using cofferix::KeychainValueKey;

rx::Observable<QString> EmulatorRenewal::refreshToken() {
    // The lock covers only building and storing the observable. The request starts on
    // subscription, outside this lock, so forget() can take the mutex later.
    std::lock_guard lock(m_mutex);
    if (!m_currentExecution) {
        m_currentExecution = makeRenewal().share();
    }
    return *m_currentExecution;
}

void EmulatorRenewal::forget() {
    std::lock_guard lock(m_mutex);
    m_currentExecution.reset();
}

rx::Observable<QString> EmulatorRenewal::makeRenewal() {
    // The stored observable owns this lambda, so a strong pointer would form a cycle and keep the
    // object alive.
    std::weak_ptr<EmulatorRenewal> weakSelf = weak_from_this();
    return rx::Observable<QString>::create([weakSelf](rx::Observer<QString> observer) {
        const auto self = weakSelf.lock();
        const auto service = self ? self->m_service.lock() : nullptr;
        if (!service) {
            observer.onError(std::make_exception_ptr(cofferix::CommonError::tokenNotFound()));
            return rx::Disposable();
        }
        // Counted only once a service is there, so the early error above does not add to it.
        ++self->m_renewals;
        const auto request = cofferix::ApiRequestBuilderToken::renewal(
            self->m_store.loadString(KeychainValueKey::renewToken));
        // Renewal is off for this request; otherwise a 401 to it could ask for the very renewal it
        // is part of.
        const auto handle = service->executeRequest(
            request, nullptr,
            [self, observer](cofferix::RequestResult result) {
                // Cleared before the observer hears anything, so a refreshToken() call made in
                // reaction starts anew instead of joining a finished run.
                self->forget();
                if (auto* error = std::get_if<cofferix::CommonError>(&result)) {
                    observer.onError(std::make_exception_ptr(*error));
                    return;
                }
                // Broken JSON, a missing key or a wrong type throws here and reaches the observer
                // as an error.
                try {
                    const auto token =
                        nlohmann::json::parse(std::get<QByteArray>(result).toStdString());
                    const auto access =
                        QString::fromStdString(token.at("token").get<std::string>());
                    self->m_store.saveString(KeychainValueKey::token, access);
                    self->m_store.saveString(
                        KeychainValueKey::renewToken,
                        QString::fromStdString(token.at("renew_token").get<std::string>()));
                    observer.onNext(access);
                    observer.onCompleted();
                } catch (...) {
                    observer.onError(std::current_exception());
                }
            },
            cofferix::RequestOptions{.renewal = false});
        return rx::Disposable([self, handle] {
            handle->cancel();
            // A later caller must not join the cancelled run.
            self->forget();
        });
    });
}

}  // namespace apitest
