/*
 * Derives the list status from the moment each item was first seen. listStatus() drives the work
 * as one stream: load the stored infos, match them to the current messages, store the result over
 * the old array, then compare its dates with the last-seen date. The array and the last-seen date
 * sit under separate storage keys, and the code here reads the second but does not write it.
 */
#include "notifications/list/NotificationCenterStatusService.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/CommonError.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

// The original platform's JSON form of a date: seconds since 2001-01-01 00:00:00 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

double referenceSeconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - kSecondsFrom1970To2001;
}

// Inverse of referenceSeconds(). It rounds because the sum of doubles can land just below a whole
// millisecond; truncating would lose that millisecond, again and again, as listStatus() reads and
// rewrites the same dates.
QDateTime fromReferenceSeconds(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround((seconds + kSecondsFrom1970To2001) * 1000.0)), Qt::UTC);
}

// All or nothing: one bad element rejects the whole array. An empty array is valid and gives no
// infos.
std::vector<NotificationCenterMessageStatusInfo> readSeenMessages(const QByteArray& data) {
    // With exceptions turned off, a syntax error gives a discarded value, which then fails the
    // array test below.
    const nlohmann::json document =
        nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!document.is_array()) {
        throw std::runtime_error("The seen notification messages are not a JSON array.");
    }
    std::vector<NotificationCenterMessageStatusInfo> infos;
    for (const nlohmann::json& element : document) {
        // contains() must come before operator[], which on a const object requires the key to
        // exist. The finite test protects llround(), which has no defined result for other values.
        if (!element.is_object() || !element.contains("uuid") || !element["uuid"].is_string() ||
            !element.contains("saveDate") || !element["saveDate"].is_number() ||
            !std::isfinite(element["saveDate"].get<double>())) {
            throw std::runtime_error("A seen notification message does not read.");
        }
        infos.push_back({element["uuid"].get<std::string>(),
                         fromReferenceSeconds(element["saveDate"].get<double>())});
    }
    return infos;
}

// One info per message in order: the first stored one of its item, else one seen now.
std::vector<NotificationCenterMessageStatusInfo> updatedStatusInfos(
    const std::vector<NotificationCenterMessage>& messages,
    const std::vector<NotificationCenterMessageStatusInfo>& stored, const QDateTime& now) {
    // With A stored at 10:00, C stored at 9:00, messages A and B, and now 12:00, the result is A
    // 10:00 and B 12:00. C is dropped, so if it returns later it counts as seen for the first time
    // again.
    std::vector<NotificationCenterMessageStatusInfo> updated;
    updated.reserve(messages.size());
    for (const NotificationCenterMessage& message : messages) {
        const auto seen = std::find_if(stored.begin(), stored.end(), [&](const auto& info) {
            return info.uuid == message.itemUUID;
        });
        updated.push_back(seen != stored.end()
                              ? *seen
                              : NotificationCenterMessageStatusInfo{message.itemUUID, now});
    }
    return updated;
}

}  // namespace

NotificationCenterStatusService::NotificationCenterStatusService(
    std::shared_ptr<PersistentStorage> persistanceStorage, std::function<QDateTime()> now)
    : m_persistanceStorage(std::move(persistanceStorage)), m_now(std::move(now)) {}

rx::Observable<NotificationCenterListStatus> NotificationCenterStatusService::listStatus(
    const std::vector<NotificationCenterMessage>& messages) {
    using Infos = std::vector<NotificationCenterMessageStatusInfo>;
    // The steps below run after this call may have returned, so they hold the service.
    // shared_from_this() throws unless a shared_ptr already owns the object.
    const auto self = shared_from_this();
    // The catch stands directly after the load, so absent or unreadable data counts as nothing
    // seen yet, while an error from saving still reaches the subscriber. The clock is read when
    // the stored infos arrive, not when the stream is built.
    return loadSeenMessages()
        .catchError([](const rx::Error&) { return rx::Observable<Infos>::just({}); })
        .flatMap([self, messages](const Infos& stored) {
            return self->saveSeenMessages(updatedStatusInfos(messages, stored, self->m_now()));
        })
        .map([self](const Infos& saved) { return self->computeListStatus(saved); });
}

rx::Observable<std::vector<NotificationCenterMessageStatusInfo>>
NotificationCenterStatusService::loadSeenMessages() const {
    using Infos = std::vector<NotificationCenterMessageStatusInfo>;
    const std::shared_ptr<PersistentStorage> storage = m_persistanceStorage;
    // The storage is read on subscription, so each subscriber gets the array as it is then. The
    // closure holds the storage alone and does not need the service to stay alive.
    return rx::Observable<Infos>::create([storage](rx::Observer<Infos> observer) {
        const std::optional<QByteArray> data =
            storage->get(defaultsKeys::seenNotificationCenterMessages);
        Infos infos;
        try {
            if (!data) {
                throw CommonError::itemNotFound();
            }
            infos = readSeenMessages(*data);
        } catch (...) {
            // Forwards both the missing-item error and the reader's error. The values are
            // delivered after the try block, so an exception thrown by a subscriber is not caught
            // here.
            observer.onError(std::current_exception());
            return;
        }
        observer.onNext(infos);
        observer.onCompleted();
    });
}

rx::Observable<std::vector<NotificationCenterMessageStatusInfo>>
NotificationCenterStatusService::saveSeenMessages(
    const std::vector<NotificationCenterMessageStatusInfo>& infos) {
    using Infos = std::vector<NotificationCenterMessageStatusInfo>;
    const std::shared_ptr<PersistentStorage> storage = m_persistanceStorage;
    return rx::Observable<Infos>::create([storage, infos](rx::Observer<Infos> observer) {
        std::string text;
        try {
            // Starts as an array because a default json value is null: an empty list must be
            // written as [] for readSeenMessages() to accept it.
            nlohmann::json document = nlohmann::json::array();
            for (const NotificationCenterMessageStatusInfo& info : infos) {
                document.push_back(
                    {{"uuid", info.uuid}, {"saveDate", referenceSeconds(info.saveDate)}});
            }
            text = document.dump();  // throws for a text that is not UTF-8
        } catch (...) {
            observer.onError(std::current_exception());
            return;
        }
        storage->set(defaultsKeys::seenNotificationCenterMessages,
                     QByteArray(text.data(), static_cast<int>(text.size())));
        observer.onNext(infos);
        observer.onCompleted();
    });
}

// With a last-seen date of 12:00, infos of 11:00 and 12:00 give newMessages, and one more of 12:01
// gives unreadedMessages. The comparison is strict, so an info saved at exactly the last-seen
// moment does not count as unread.
NotificationCenterListStatus NotificationCenterStatusService::computeListStatus(
    const std::vector<NotificationCenterMessageStatusInfo>& infos) const {
    if (infos.empty()) {
        return NotificationCenterListStatus::noMessages;
    }
    const std::optional<QDateTime> lastSeen =
        m_persistanceStorage->get(defaultsKeys::seenNotificationCenterLastSeenDate);
    // Without a usable last-seen date there is nothing to compare with, so a list with any message
    // counts as unread.
    if (!lastSeen || !lastSeen->isValid()) {
        return NotificationCenterListStatus::unreadedMessages;
    }
    const bool unread = std::any_of(infos.begin(), infos.end(),
                                    [&](const auto& info) { return info.saveDate > *lastSeen; });
    return unread ? NotificationCenterListStatus::unreadedMessages
                  : NotificationCenterListStatus::newMessages;
}

}  // namespace cofferix
