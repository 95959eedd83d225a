#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "lockers/ports/LockerChangeReactions.h"

namespace cofferix {

class InactivityServiceProtocol;
class LocalChangeSyncRequesting;
class UserLockersHandler;
class VisibleFilesPort;

// What the lockers' change observation reaches, over the user's locker list (held weakly: the
// list owns the lockers that hold this), the inactivity service, the visible-file test, the
// change-triggered sync and the stored default locker URL. Main thread.
class LockerChangeServices final : public LockerChangeReactions {
public:
    struct Collaborators {
        std::shared_ptr<InactivityServiceProtocol> inactivity;
        std::shared_ptr<VisibleFilesPort> visibleFiles;
        std::shared_ptr<LocalChangeSyncRequesting> syncRequests;
        // "default_locker_url": load, save (the URL's absolute text), remove; saving and removing
        // may throw.
        std::function<std::optional<QUrl>()> loadDefaultLockerURL;
        std::function<void(const QString&)> storeDefaultLockerURL;
        std::function<void()> eraseDefaultLockerURL;
    };

    explicit LockerChangeServices(Collaborators collaborators);
    // The list, once it is made (its lockers are made with this).
    void attach(const std::shared_ptr<UserLockersHandler>& list) { m_list = list; }

    bool anyLockerSyncing() const override;
    void inputOutputOperationPerformed() override;
    QStringList visibleFiles(const QStringList& paths) const override;
    void syncLockerAfterLocalChange(const QString& lockerUuid, const QUrl& url) override;
    void removeLocker(const QUrl& containerURL) override;
    void mountLockerAndMarkItAsPresented(const QUrl& containerURL, LockerType type,
                                         int retryCount) override;
    std::optional<QUrl> defaultLockerURL() const override;
    void saveDefaultLockerURL(const QUrl& url) override;
    void removeDefaultLockerURL() override;

private:
    Collaborators m_collaborators;
    std::weak_ptr<UserLockersHandler> m_list;
};

}  // namespace cofferix
