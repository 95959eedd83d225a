/*
 * Saves and loads the user's stored values. The public methods build a request and pass it to
 * requestFor, which sends it on subscription, decodes the body into the wanted record, logs the
 * outcome and ends the stream. The overloads taking a StorageValueKey convert it to its raw text
 * and continue in the text overloads.
 */
#include "api/components/StorageValuesApiComponent.h"

#include <type_traits>

#include "VexoLogger/Logger.h"
#include "api/RecordNames.h"
#include "api/ResponseDecoding.h"
#include "api/components/ComponentStreams.h"
#include "api/components/UserRequests.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

namespace {

// Every log entry of this component carries this label, whichever public method started the
// request.
constexpr const char* kFunction = "requestFor(requestData:)";

// Joins path and segments for the log lines: "/v1/storage/kv" with the segment "theme" gives
// "/v1/storage/kv/theme". Segments are appended as they stand, without escaping.
std::string fullPath(const ApiRequestable& request) {
    std::string path = request.path();
    for (const auto& segment : request.dataSegments()) {
        path += "/" + segment;
    }
    return path;
}

}  // namespace

StorageValuesApiComponent::StorageValuesApiComponent(std::shared_ptr<APIServiceProtocol> apiService,
                                                     vexo::Logger& logger)
    : m_apiService(std::move(apiService)), m_logger(logger) {}

rx::Observable<api::StorageValue> StorageValuesApiComponent::saveStorageValue(
    api::StorageValueKey key, const std::string& value) {
    return saveStorageValue(std::string(api::rawText(key)), value);
}

rx::Observable<api::StorageValue> StorageValuesApiComponent::loadStorageValue(
    api::StorageValueKey key) {
    return loadStorageValue(std::string(api::rawText(key)));
}

rx::Observable<api::StorageValue> StorageValuesApiComponent::saveStorageValue(
    const std::string& rawKey, const std::string& value) {
    // The request is built, and its body checked, when this method is called and not on
    // subscription. The catch turns a CommonError thrown there into a failing stream, so the
    // caller has one place to handle errors.
    try {
        return requestFor<api::StorageValue>(APIRequestBuilderUserSettings::save(rawKey, value));
    } catch (const CommonError& error) {
        return failedStream<api::StorageValue>(error);
    }
}

rx::Observable<api::StorageValue> StorageValuesApiComponent::loadStorageValue(
    const std::string& rawKey) {
    return requestFor<api::StorageValue>(APIRequestBuilderUserSettings::load(rawKey));
}

// Naming the optional as Out is what switches on the 404 branch in requestFor; the request is the
// same as in loadStorageValue.
rx::Observable<std::optional<api::StorageValue>> StorageValuesApiComponent::loadStoredValue(
    const std::string& rawKey) {
    return requestFor<api::StorageValue, std::optional<api::StorageValue>>(
        APIRequestBuilderUserSettings::load(rawKey));
}

rx::Observable<api::StorageValues> StorageValuesApiComponent::loadStorageValues() {
    return requestFor<api::StorageValues>(APIRequestBuilderUserSettings::loadAll());
}

// The request is built once and shared by all subscriptions to the stream, while each subscription
// sends it anew.
template <class Record, class Out>
rx::Observable<Out> StorageValuesApiComponent::requestFor(ApiRequest request) {
    std::weak_ptr<StorageValuesApiComponent> weakSelf = weak_from_this();
    return rx::Observable<Out>::create([weakSelf, request](rx::Observer<Out> observer) {
        // The strong pointer lasts only while subscribing. The handlers below capture the logger
        // and path instead, so the logger must outlive a pending request.
        const auto self = weakSelf.lock();
        if (!self) {
            return rx::Disposable();
        }
        const std::string path = fullPath(*request);
        vexo::Logger& logger = self->m_logger;
        return streamsOf(self->m_apiService)
            .requestData(request, &dispatch::main())
            .subscribe(
                [observer, path, &logger](const QByteArray& body) {
                    if (auto value = decode<Record>(body, true, logger)) {
                        logger.info("Storage request: " + path + " success",
                                    vexo::LogCall{.function = kFunction});
                        // Out is either the record itself or an optional around it; this
                        // conversion serves both.
                        observer.onNext(Out(std::move(*value)));
                        observer.onCompleted();
                        return;
                    }
                    logger.error("Storage request: " + path + " json parsing sfailure",
                                 vexo::LogCall{.function = kFunction});
                    observer.onError(std::make_exception_ptr(CommonError::jsonParsingFailed()));
                },
                [observer, path, &logger](rx::Error error) {
                    const auto common = rx::errorAs<CommonError>(error);
                    // Compiled only when Out differs from Record. For a plain record, Out() would
                    // pass off a default-made value as a stored one.
                    if constexpr (!std::is_same_v<Out, Record>) {
                        // All three conditions must hold. A custom CommonError with status 404
                        // emits an empty optional and completes, while status 500, or an error of
                        // another kind, falls through to the failure path.
                        if (common && common->kind() == CommonError::Case::custom &&
                            common->responseStatus() == 404) {
                            logger.info("Storage request: " + path + " not stored",
                                        vexo::LogCall{.function = kFunction});
                            observer.onNext(Out());
                            observer.onCompleted();
                            return;
                        }
                    }
                    // An error that is no CommonError is logged as "unknown"; the subscriber still
                    // gets the original error object.
                    std::string description = "unknown";
                    if (common) {
                        description = common->errorDescription().toStdString();
                    }
                    logger.error("Storage request: " + path + ", " + description + " failure",
                                 vexo::LogCall{.function = kFunction});
                    observer.onError(error);
                });
    });
}

}  // namespace cofferix
