/*
 * Stores, per item, the message kinds that are discarded, as one JSON array in the settings. There
 * is no cached copy: filters() parses the stored array at each call, and addFilter() reads it,
 * changes it, writes it back through saveFilters() and then tells the delegate. The mutex guards
 * the delegate pointer only, not the stored array.
 */
#include "notifications/list/NotificationFilterService.h"

#include <nlohmann/json.hpp>

#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

// The whole array, or none when any part of it does not read.
std::optional<std::vector<NotificationFilterInfo>> readFilters(const QByteArray& data) {
    const nlohmann::json document =
        nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!document.is_array()) {
        return std::nullopt;
    }
    std::vector<NotificationFilterInfo> filters;
    for (const nlohmann::json& element : document) {
        // The order of the tests matters: operator[] on a const object requires a key that exists.
        if (!element.is_object() || !element.contains("itemUUID") ||
            !element["itemUUID"].is_string() || !element.contains("discardedTypes") ||
            !element["discardedTypes"].is_array()) {
            return std::nullopt;
        }
        NotificationFilterInfo filter{element["itemUUID"].get<std::string>(), {}};
        for (const nlohmann::json& kind : element["discardedTypes"]) {
            const auto type =
                kind.is_string()
                    ? api::enumFromRaw<NotificationCenterMessageType>(kind.get<std::string>())
                    : std::nullopt;
            // A kind that enumFromRaw() does not know voids the whole array, not just its own
            // entry. Renaming a raw text therefore makes every array that contains the old one
            // unreadable.
            if (!type) {
                return std::nullopt;
            }
            filter.discardedTypes.push_back(*type);
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

NotificationFilterService::NotificationFilterService(
    std::shared_ptr<PersistentStorage> persistanceStorage)
    : m_persistanceStorage(std::move(persistanceStorage)) {}

std::vector<NotificationFilterInfo> NotificationFilterService::filters() const {
    const std::optional<QByteArray> data =
        m_persistanceStorage->get(defaultsKeys::notificationCenterMessagesFilters);
    if (!data) {
        return {};
    }
    return readFilters(*data).value_or(std::vector<NotificationFilterInfo>());
}

void NotificationFilterService::saveFilters(const std::vector<NotificationFilterInfo>& filters) {
    nlohmann::json document = nlohmann::json::array();
    for (const NotificationFilterInfo& filter : filters) {
        // Built as an array from the start, so a filter without kinds is written as [] and not as
        // null, which readFilters() would reject.
        nlohmann::json kinds = nlohmann::json::array();
        for (const NotificationCenterMessageType kind : filter.discardedTypes) {
            kinds.push_back(std::string(api::rawText(kind)));
        }
        document.push_back({{"itemUUID", filter.itemUUID}, {"discardedTypes", std::move(kinds)}});
    }
    const std::string text = document.dump();  // throws for a text that is not UTF-8
    m_persistanceStorage->set(defaultsKeys::notificationCenterMessagesFilters,
                              QByteArray(text.data(), static_cast<int>(text.size())));
}

void NotificationFilterService::addFilter(const std::string& itemUUID,
                                          const std::vector<NotificationCenterMessageType>& kinds) {
    std::vector<NotificationFilterInfo> updated = filters();
    // Removing the old entry first keeps one filter per item. With A:{x} and B:{y} stored, adding
    // A with {z} leaves B:{y}, A:{z}: the kinds are not merged, and the changed item moves to the
    // end.
    std::erase_if(
        updated, [&](const NotificationFilterInfo& filter) { return filter.itemUUID == itemUUID; });
    updated.push_back({itemUUID, kinds});
    saveFilters(updated);
    std::shared_ptr<NotificationFilterServiceDelegate> delegate;
    {
        // The lock covers only the copy of the pointer. The callback runs after it is released,
        // since a delegate that called setDelegate() from there would otherwise block on this
        // non-recursive mutex. The local shared_ptr keeps the delegate alive during the call.
        const std::lock_guard lock(m_mutex);
        delegate = m_delegate.lock();
    }
    if (delegate) {
        delegate->filtersDidChange();
    }
}

void NotificationFilterService::setDelegate(
    std::weak_ptr<NotificationFilterServiceDelegate> delegate) {
    const std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

}  // namespace cofferix
