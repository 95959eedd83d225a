#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterMessage.h"

namespace cofferix {

class PersistentStorage;

// The kinds of message the user has discarded for one locker item.
struct NotificationFilterInfo {
    std::string itemUUID;
    std::vector<NotificationCenterMessageType> discardedTypes;

    friend bool operator==(const NotificationFilterInfo&, const NotificationFilterInfo&) = default;
};

class NotificationFilterServiceDelegate {
public:
    virtual ~NotificationFilterServiceDelegate() = default;
    virtual void filtersDidChange() = 0;
};

class NotificationFilterServiceProtocol {
public:
    virtual ~NotificationFilterServiceProtocol() = default;
    // Empty when nothing is stored or the stored data does not read.
    virtual std::vector<NotificationFilterInfo> filters() const = 0;
    // Throws the encoder's error (a text that is not UTF-8); nothing is stored then.
    virtual void saveFilters(const std::vector<NotificationFilterInfo>& filters) = 0;
    // One filter per item: the kinds replace the item's earlier ones. Throws as saveFilters();
    // the delegate hears only of a filter that was stored.
    virtual void addFilter(const std::string& itemUUID,
                           const std::vector<NotificationCenterMessageType>& kinds) = 0;
    virtual void setDelegate(std::weak_ptr<NotificationFilterServiceDelegate> delegate) = 0;
};

// Keeps the filters in the settings, under "notificationCenterMessagesFilters". Safe from any
// thread.
class NotificationFilterService final : public NotificationFilterServiceProtocol {
public:
    explicit NotificationFilterService(std::shared_ptr<PersistentStorage> persistanceStorage);

    std::vector<NotificationFilterInfo> filters() const override;
    void saveFilters(const std::vector<NotificationFilterInfo>& filters) override;
    void addFilter(const std::string& itemUUID,
                   const std::vector<NotificationCenterMessageType>& kinds) override;
    void setDelegate(std::weak_ptr<NotificationFilterServiceDelegate> delegate) override;

private:
    const std::shared_ptr<PersistentStorage> m_persistanceStorage;
    mutable std::mutex m_mutex;
    std::weak_ptr<NotificationFilterServiceDelegate> m_delegate;  // under m_mutex
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationFilterServiceProtocol);
