/*
 * Builds a stream that sends one keychain request per subscription and decodes the answer into a
 * list. The callback on the main queue ends the stream in one of three ways: the service's own
 * error passed on, the list followed by completion, or a logged decoding failure.
 */
#include "api/components/KeychainApiComponent.h"

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "api/components/UserRequests.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

KeychainApiComponent::KeychainApiComponent(std::shared_ptr<APIServiceProtocol> apiService,
                                           vexo::Logger& logger)
    : m_apiService(std::move(apiService)), m_logger(logger) {}

rx::Observable<std::vector<User::Keychain>> KeychainApiComponent::getUserKeychains() {
    using Keychains = std::vector<User::Keychain>;
    // weak_from_this gives an empty pointer unless a shared_ptr owns the component, so a component
    // built any other way would complete no request.
    std::weak_ptr<KeychainApiComponent> weakSelf = weak_from_this();
    return rx::Observable<Keychains>::create([weakSelf](rx::Observer<Keychains> observer) {
        const auto self = weakSelf.lock();
        if (!self) {
            return rx::Disposable();
        }
        // The callback holds the logger by reference and not the component, so the logger has to
        // outlive a pending request even if the component does not.
        vexo::Logger& logger = self->m_logger;
        const auto handle = self->m_apiService->executeRequest(
            std::make_shared<const ApiRequestGetUserKeychain>(), &dispatch::main(),
            [observer, &logger](RequestResult result) {
                if (auto* error = std::get_if<CommonError>(&result)) {
                    observer.onError(std::make_exception_ptr(*error));
                    return;
                }
                if (auto keychains =
                        decode<Keychains>(std::get<QByteArray>(result), true, logger)) {
                    observer.onNext(*keychains);
                    observer.onCompleted();
                    return;
                }
                logger.error("Failed to parse Identity items from JSON",
                             vexo::LogCall{.function = "getUserKeychains()"});
                observer.onError(std::make_exception_ptr(CommonError::failedToDecode()));
            });
        // The disposable keeps the request handle, which is how disposing reaches a request
        // already sent.
        return rx::Disposable([handle] { handle->cancel(); });
    });
}

}  // namespace cofferix
