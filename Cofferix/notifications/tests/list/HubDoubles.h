#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "notifications/list/NotificationPendingNewUsersService.h"
#include "notifications/list/NotificationRemovedShareService.h"
#include "notifications/list/NotificationShareInvitesService.h"
#include "notifications/mqtt/MqttManager.h"
#include "rx/PublishSubject.h"

namespace listtest {

using Messages = std::vector<cofferix::NotificationCenterMessage>;

// The manager's two streams, fed by the case; no broker.
class ScriptedMqtt final : public cofferix::MqttManagerProtocol {
public:
    void configure(const QUrl&, const std::string&, const std::string&,
                   const std::string&) override {}
    void connect() override {}
    bool isConfigured() const override { return false; }
    void forgetConfiguration() override {}
    std::optional<std::string> appUserUid() const override { return std::nullopt; }
    rx::Observable<cofferix::MqttConnectionChange> connectionChanges() const override {
        return changes.asObservable();
    }
    rx::Observable<cofferix::MqttMessageProtocol> messagesReceived() const override {
        return messages.asObservable();
    }
    // Throwing makes a case fail visibly if the code under test reaches for the client itself.
    mqtt::MqttClient& mqtt() override { throw std::logic_error("these cases have no broker"); }

    rx::PublishSubject<cofferix::MqttConnectionChange> changes;
    rx::PublishSubject<cofferix::MqttMessageProtocol> messages;
};

// One source's answers: `answer` at once, a 500 while `failing`, or held until the case answers
// the request while `holding`.
class ScriptedSource {
public:
    // Counts the call first, so failed and held requests count too. `failing` is tested before
    // `holding` and wins when both are set.
    rx::Observable<Messages> request() {
        ++requests;
        if (failing) {
            return rx::Observable<Messages>::error(
                std::make_exception_ptr(std::runtime_error("status 500")));
        }
        if (!holding) {
            return rx::Observable<Messages>::just(answer);
        }
        // `held` has an entry for held requests only: after one immediate answer and one held
        // request, `requests` is 2 but the held one has index 0.
        held.push_back(std::make_shared<rx::PublishSubject<Messages>>());
        return held.back()->asObservable();
    }
    // Answers a held request and ends it, as a source does.
    void answerHeld(std::size_t index, const Messages& messages) {
        // Entries stay in `held` after their answer, so later indexes do not shift. An index that
        // was never held throws std::out_of_range.
        held.at(index)->onNext(messages);
        held.at(index)->onCompleted();
    }

    Messages answer;
    bool failing = false;
    bool holding = false;
    int requests = 0;
    std::vector<std::shared_ptr<rx::PublishSubject<Messages>>> held;
};

class ScriptedInvites final : public cofferix::NotificationShareInvitesServiceProtocol {
public:
    rx::Observable<Messages> shareInvites() override { return source.request(); }
    // Each double owns its source, so a case can fail or hold the invites while the pending shares
    // still answer.
    ScriptedSource source;
};

class ScriptedPendingShares final : public cofferix::NotificationPendingNewUsersServiceProtocol {
public:
    rx::Observable<Messages> newUserPendingSharesInvites() override { return source.request(); }
    ScriptedSource source;
};

// Records the share messages of every rebuild and answers `current` at once, never completing.
class RecordingRemovedShares final : public cofferix::NotificationRemovedShareServiceProtocol {
public:
    void setDelegate(std::weak_ptr<cofferix::NotificationRemovedShareServiceDelegate> d) override {
        delegate = std::move(d);
    }
    rx::Observable<Messages> removedShareMessages(
        const std::optional<cofferix::ShareMessage>& message) override {
        // Recorded when the method is called, not when its result is subscribed to; a call without
        // a message is recorded as an empty optional.
        received.push_back(message);
        // The list is copied at the call, so changing `current` afterwards affects only later
        // calls, even if this observable is subscribed to later.
        return rx::Observable<Messages>::create(
            [list = current](rx::Observer<Messages> observer) { observer.onNext(list); });
    }
    // Only records the message. It stays in `current`, and removedSharedLockerMessages() goes on
    // returning it until the case takes it out.
    void acknowledgeRemovedShare(const cofferix::NotificationCenterMessage& message) override {
        acknowledged.push_back(message);
    }
    Messages removedSharedLockerMessages() const override { return current; }

    std::weak_ptr<cofferix::NotificationRemovedShareServiceDelegate> delegate;
    std::vector<std::optional<cofferix::ShareMessage>> received;
    Messages acknowledged;
    Messages current;
};

}  // namespace listtest
