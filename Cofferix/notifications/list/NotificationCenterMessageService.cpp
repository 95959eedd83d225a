/*
 * Holds the current notification list in a relay and keeps it up to date. An accepted broker
 * connection, an unlock or a share message starts a rebuild through the create service; the result
 * is filtered and stored, and each stored list notifies the delegate. Changes to filters or
 * removed shares edit the held list without a rebuild, and a logout empties it. The status stream
 * reads the same relay and asks the status service again on each later list or click signal.
 */
#include "notifications/list/NotificationCenterMessageService.h"

#include <algorithm>
#include <exception>
#include <variant>

#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "common/ErrorText.h"
#include "notifications/list/NotificationCenterStatusService.h"
#include "notifications/list/NotificationsCreateService.h"
#include "notifications/mqtt/MqttManager.h"
#include "rx/Merge.h"

namespace cofferix {

namespace {

using Trigger = std::optional<ShareMessage>;
using HeldList = std::optional<Notifications>;

// The trigger of a connection or an unlock: a rebuild without a share message behind it.
Trigger noMessage() {
    return std::nullopt;
}

bool holdsAList(const HeldList& value) {
    return value.has_value();
}

// Other kinds of message give a null pointer here and are dropped. The pipeline relies on this
// filter when it calls std::get, which would throw for another alternative.
bool rebuildsTheList(const MqttMessageProtocol& message) {
    const auto* share = std::get_if<ShareMessage>(&message);
    return share &&
           (share->type == EventType::itemShareRemove || share->type == EventType::itemShareCreate);
}

}  // namespace

// A message goes only if one filter matches both its item and its type. A filter on item X for
// newInvite leaves X visible as sharedLockerRemoved. The order of the kept messages is unchanged.
std::vector<NotificationCenterMessage> applyFilters(
    const std::vector<NotificationCenterMessage>& messages,
    const std::vector<NotificationFilterInfo>& filters) {
    std::vector<NotificationCenterMessage> kept;
    for (const NotificationCenterMessage& message : messages) {
        const bool discarded =
            std::any_of(filters.begin(), filters.end(), [&](const NotificationFilterInfo& filter) {
                return filter.itemUUID == message.itemUUID &&
                       std::find(filter.discardedTypes.begin(), filter.discardedTypes.end(),
                                 message.shareStatus) != filter.discardedTypes.end();
            });
        if (!discarded) {
            kept.push_back(message);
        }
    }
    return kept;
}

// Two steps are needed because weak_from_this gives an empty pointer until a shared_ptr owns the
// object, so listening cannot start in the constructor.
std::shared_ptr<NotificationCenterMessageService> NotificationCenterMessageService::create(
    Collaborators collaborators) {
    std::shared_ptr<NotificationCenterMessageService> hub(
        new NotificationCenterMessageService(std::move(collaborators)));
    hub->m_collaborators.filterService->setDelegate(hub);
    hub->m_collaborators.removedShareService->setDelegate(hub);
    hub->startListening();
    return hub;
}

NotificationCenterMessageService::NotificationCenterMessageService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

void NotificationCenterMessageService::setDelegate(
    std::weak_ptr<NotificationCenterMessageServiceDelegate> delegate) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void NotificationCenterMessageService::startListening() {
    // The subscriptions live in this object's dispose bag; a strong capture would make the object
    // keep itself alive.
    std::weak_ptr<NotificationCenterMessageService> weak = weak_from_this();
    m_currentMessagesSubject.asObservable()
        .subscribe([weak](const std::optional<Notifications>&) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // The mutex covers only the copy of the pointer. Calling the delegate outside it lets
            // messagesDidChange call setDelegate without a deadlock, and the local strong
            // reference keeps the delegate alive during the call.
            const auto delegate = [&] {
                std::lock_guard lock(self->m_delegateMutex);
                return self->m_delegate.lock();
            }();
            if (delegate) {
                delegate->messagesDidChange();
            }
        })
        .disposed(m_disposeBag);

    const auto& mqtt = *m_collaborators.mqttClient;
    // Three sources are brought to one trigger type. Connection changes other than accepted are
    // ignored, and only a share message carries data on to the create service.
    rx::merge(
        rx::merge(
            mqtt.connectionChanges()
                .filter([](MqttConnectionChange change) {
                    return change == MqttConnectionChange::accepted;
                })
                .map([](MqttConnectionChange) { return noMessage(); }),
            m_collaborators.userStateService->unlockLockerActionListenersPublisher.asObservable()
                .map([](rx::Unit) { return noMessage(); })),
        mqtt.messagesReceived().filter(&rebuildsTheList).map([](const MqttMessageProtocol& m) {
            return Trigger(std::get<ShareMessage>(m));
        }))
        .flatMapLatest([weak](const Trigger& trigger) {
            // A newer trigger replaces a rebuild still under way, so an older result does not
            // overwrite a later one. The error is caught on the inner observable; caught further
            // out, the first failure would end the whole pipeline.
            const auto self = weak.lock();
            if (!self) {
                return rx::Observable<Notifications>::empty();
            }
            // A failed rebuild keeps the list and the pipeline.
            return self->createMessages(trigger).catchError(
                [](rx::Error) { return rx::Observable<Notifications>::empty(); });
        })
        .subscribe()
        .disposed(m_disposeBag);

    // The former user's list must not show, nor set the toolbar's image, after the next sign-in.
    m_collaborators.userStateService->userLogoutListeners.push_back([weak] {
        // An empty list, not an absent one: holdsAList lets it through, so the status is worked
        // out again for no messages. An absent value would be filtered out and leave the old
        // status standing.
        if (const auto self = weak.lock()) {
            self->m_currentMessagesSubject.accept(Notifications{});
        }
    });
}

// The list is stored as a side effect of the map, when the observable delivers, so calling this
// without subscribing changes nothing.
rx::Observable<Notifications> NotificationCenterMessageService::createMessages(
    const std::optional<ShareMessage>& message) {
    std::weak_ptr<NotificationCenterMessageService> weak = weak_from_this();
    const std::shared_ptr<NotificationFilterServiceProtocol> filters =
        m_collaborators.filterService;
    return m_collaborators.notificationCreateService->createNotifications(message).map(
        [weak, filters](Notifications notifications) {
            // Filters are read when the result arrives, so one added during the rebuild still
            // counts. They apply to pending shares only; the other two lists pass unchanged.
            notifications.pendingShares =
                applyFilters(notifications.pendingShares, filters->filters());
            if (const auto self = weak.lock()) {
                self->m_currentMessagesSubject.accept(notifications);
            }
            return notifications;
        });
}

// Only records the filter; the held list changes when filtersDidChange runs. A failure is logged
// and goes no further, so the caller is not told.
void NotificationCenterMessageService::discardMessage(const NotificationCenterMessage& message) {
    try {
        m_collaborators.filterService->addFilter(message.itemUUID, {message.shareStatus});
    } catch (...) {
        if (m_collaborators.logger) {
            m_collaborators.logger->error("Can't set filter for message: " +
                                          errorText(std::current_exception()));
        }
    }
}

// Works on the list already filtered, so it can only shorten it: a message dropped earlier comes
// back with the next rebuild, not here. Before the first list there is nothing to filter.
void NotificationCenterMessageService::filtersDidChange() {
    std::optional<Notifications> current = m_currentMessagesSubject.value();
    if (!current) {
        return;
    }
    current->pendingShares =
        applyFilters(current->pendingShares, m_collaborators.filterService->filters());
    m_currentMessagesSubject.accept(current);
}

void NotificationCenterMessageService::removedSharesDidChange() {
    std::optional<Notifications> current = m_currentMessagesSubject.value();
    if (!current) {
        return;
    }
    // Replaces this group as a whole and leaves the other two as they are.
    current->removedSharedLockerMessages =
        m_collaborators.removedShareService->removedSharedLockerMessages();
    m_currentMessagesSubject.accept(current);
}

// Each subscriber gets its own stream of statuses. The status service is held weakly, so a live
// stream does not prolong its life.
rx::Observable<NotificationCenterListStatus>
NotificationCenterMessageService::notificationStatus() {
    const std::weak_ptr<NotificationCenterStatusServiceProtocol> statusService =
        m_collaborators.statusService;
    const auto relay = m_currentMessagesSubject.asObservable();
    const auto clicks = m_updateNotificationStatus.asObservable();
    const auto lists = rx::Observable<HeldList>::create([relay,
                                                         clicks](rx::Observer<HeldList> down) {
        // One observation of the relay per subscriber: its later lists are one input, and each
        // signal takes the latest list it gave, the one held at the subscription included.
        struct Latest {
            std::mutex mutex;
            HeldList list;
        };
        auto latest = std::make_shared<Latest>();
        // The map stands before skip(1), so the list held at subscription is remembered but not
        // emitted. With list A held, subscribing emits nothing, a click emits A, and a new list B
        // is emitted at once and used by later clicks.
        const auto fromRelay = relay
                                   .map([latest](const HeldList& value) {
                                       std::lock_guard lock(latest->mutex);
                                       latest->list = value;
                                       return value;
                                   })
                                   .skip(1);
        // The mutex is needed because lists and clicks may arrive on different threads.
        const auto fromSignals = clicks.map([latest](rx::Unit) {
            std::lock_guard lock(latest->mutex);
            return latest->list;
        });
        return rx::merge(fromRelay, fromSignals)
            .filter(&holdsAList)
            .subscribe([down](const HeldList& list) { down.onNext(list); },
                       [down](rx::Error e) { down.onError(e); }, [down] { down.onCompleted(); });
    });
    // A newer list replaces a status request still running. The dereference below relies on
    // holdsAList having removed absent values, and a status service that is gone yields no status.
    return lists.flatMapLatest([statusService](const HeldList& list) {
        const auto service = statusService.lock();
        if (!service) {
            return rx::Observable<NotificationCenterListStatus>::empty();
        }
        return service->listStatus(list->allMessages());
    });
}

}  // namespace cofferix
