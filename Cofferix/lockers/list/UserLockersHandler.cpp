/*
 * Keeps the user's list of lockers sorted by name, with at most one of them presented, and drives
 * their mounting and unmounting. A reload rebuilds the list from stored locations and the
 * account's cloud lockers; presenting a locker then asks for the secret key, mounts it and
 * unmounts the others. Locker state reports come back through stateChanged, which releases the
 * callers that wait for a mount or an unmount. Asynchronous steps capture the handler weakly and
 * look again at the user, the list or the presented locker where these may have changed meanwhile.
 * List changes go through notifyLockersListChanged, which also saves the locations.
 */
#include "lockers/list/UserLockersHandler.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <thread>
#include <variant>

#include "VexoLogger/Logger.h"
#include "analytics/ShareAnalyticsService.h"
#include "api/ResponseDecoding.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "common/SecretBytesView.h"
#include "common/files/FileLocation.h"
#include "core/CXCoreError.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "identity/unlock/UnlockErrors.h"
#include "lockers/list/AggregateSyncState.h"
#include "lockers/ports/CloudLockersSyncStarting.h"
#include "lockers/ports/FirstLockersStarting.h"
#include "lockers/ports/LockerAlertPresenting.h"
#include "lockers/records/FolderItemValue.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/runtime/LockerFSProxy.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "shell/housekeeping/StuckLockers.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "storage/user/SecretKeyGate.h"
#include "storage/user/UserRecentLockerUrlsListStorageHandler.h"

namespace cofferix {

using MountState = cofferix::LockerState;

namespace {

constexpr const char* kReload = "reload(userId:key:)";
constexpr const char* kHandleMountFailure = "handleMountFailure(error:locker:previousLocker:)";

// Runs its closure once the locker it listens to reports `unmounted`, then lets go.
class OnceUnmounted final : public LockerStateListener {
public:
    explicit OnceUnmounted(std::function<void()> done) : m_done(std::move(done)) {}
    void stateChanged(Locker& locker) override {
        if (locker.state() == MountState::unmounted && m_done) {
            // The closure is moved out before it runs, so a second unmounted report finds nothing
            // to call. The explicit null is needed because a moved-from std::function has an
            // unspecified content.
            auto done = std::move(m_done);
            m_done = nullptr;
            done();
        }
    }

private:
    std::function<void()> m_done;
};

// cleanPath strips a trailing slash first: "/home/a/Work/" gives "Work", where splitting the raw
// path would give an empty name.
QString lastComponent(const QUrl& url) {
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.section(QLatin1Char('/'), -1);
}

// Composing to NFC makes an accented letter compare equal whether it is stored as one code point
// or as a letter plus a combining mark. Comparison is by lower-cased code point, not by number, so
// "Box 10" comes before "Box 2".
std::vector<char32_t> sortKey(const QUrl& url) {
    const QVector<uint> points =
        lastComponent(url).normalized(QString::NormalizationForm_C).toLower().toUcs4();
    return {points.begin(), points.end()};
}

UserLockersHandlerProtocol::LockerState protocolState(MountState state) {
    switch (state) {
        case MountState::unmounted:
            return UserLockersHandlerProtocol::LockerState::unmounted;
        case MountState::mounting:
            return UserLockersHandlerProtocol::LockerState::mounting;
        case MountState::mounted:
            return UserLockersHandlerProtocol::LockerState::mounted;
        case MountState::unmounting:
            return UserLockersHandlerProtocol::LockerState::unmounting;
    }
    return UserLockersHandlerProtocol::LockerState::unmounted;
}

}  // namespace

// The timer needs a weak pointer to the handler, which does not exist until a shared_ptr owns it,
// so this is done here and not in the constructor. A strong capture would make the handler own
// itself through its own timer.
std::shared_ptr<UserLockersHandler> UserLockersHandler::create(Collaborators collaborators) {
    std::shared_ptr<UserLockersHandler> handler(new UserLockersHandler(std::move(collaborators)));
    std::weak_ptr<UserLockersHandler> weak = handler;
    handler->m_softUnmountTimer = std::make_unique<dispatch::Timer>(
        dispatch::main(), dispatch::Timer::Mode::Repeating, [weak] {
            if (const auto self = weak.lock()) {
                self->softUnmountPendingLockers();
            }
        });
    handler->m_softUnmountTimer->start(handler->m_collaborators.softUnmounterTimeInterval);
    return handler;
}

UserLockersHandler::UserLockersHandler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_fileOperationsCounter(std::make_shared<LockerFilesOperationsCounter>()) {}

// The timer goes first so that no further pass is started. Lockers can outlive the handler, hence
// the listeners are taken off by raw pointer; the lockers are not unmounted here.
UserLockersHandler::~UserLockersHandler() {
    m_softUnmountTimer.reset();
    for (const LockerPtr& locker : m_userLockers) {
        locker->removeStateListener(this);
    }
}

// The three log helpers drop the line when no logger was given.
void UserLockersHandler::logInfo(const std::string& line, const char* function) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->info(line, vexo::LogCall{.function = function});
    }
}

void UserLockersHandler::logDebug(const std::string& line, const char* function) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->debug(line, vexo::LogCall{.function = function});
    }
}

void UserLockersHandler::logError(const std::string& line, const char* function) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->error(line, vexo::LogCall{.function = function});
    }
}

// Stable, so lockers whose folders share a name under different parents keep their relative order.
// The order matters beyond display: the first accessible locker is the one presented by default.
void UserLockersHandler::sortLockers(std::vector<LockerPtr>& lockers) {
    std::ranges::stable_sort(lockers, [](const LockerPtr& a, const LockerPtr& b) {
        return sortKey(a->containerURL()) < sortKey(b->containerURL());
    });
}

// Yields null when there is no factory or it made nothing, and lets the factory's exceptions
// through; callers have to handle both.
UserLockersHandler::LockerPtr UserLockersHandler::makeLocker(const QUrl& url,
                                                             const std::optional<QString>& uuid,
                                                             LockerType type) {
    LockerPtr locker =
        m_collaborators.makeLocker ? m_collaborators.makeLocker(url, uuid, type) : nullptr;
    if (locker) {
        // Retry in the file-system failure window presents that locker again.
        std::weak_ptr<UserLockersHandler> weak = weak_from_this();
        // The handler owns the locker and the locker owns this closure, so a strong capture would
        // keep both alive for good.
        locker->onRetryMount = [weak, url, type] {
            if (const auto self = weak.lock()) {
                self->mountLockerAndMarkItAsPresented(url, std::nullopt, type, 3);
            }
        };
    }
    return locker;
}

// Matches by location and not by uuid, and returns the first hit. Null means that the folder is
// not in the list.
UserLockersHandler::LockerPtr UserLockersHandler::findLocker(const QUrl& url) const {
    for (const LockerPtr& locker : m_userLockers) {
        if (isSameLocation(locker->containerURL(), url)) {
            return locker;
        }
    }
    return nullptr;
}

void UserLockersHandler::listen(const LockerPtr& locker) {
    // The set makes repeated calls harmless to the count of registrations: a locker that stays
    // presented across a reload is passed here again and must not report twice.
    if (m_listening.insert(locker.get()).second) {
        locker->addStateListener(std::static_pointer_cast<LockerStateListener>(shared_from_this()));
    }
}

// The raw pointer has to leave the set while the locker still exists. A later locker allocated at
// the same address would otherwise be taken for one already listened to.
void UserLockersHandler::unlisten(const LockerPtr& locker) {
    locker->removeStateListener(this);
    m_listening.erase(locker.get());
}

// Cuts the locker off before it is unmounted: the handler hears none of its later state changes,
// and callers waiting for its mount or unmount are dropped without being called. The locker is
// remembered weakly so that sweepMountsAfterLock can tell a mount point already being ended from
// one nobody tends.
void UserLockersHandler::endByForce(const LockerPtr& locker) {
    unlisten(locker);
    m_waitingForMount.erase(locker.get());
    m_waitingForUnmount.erase(locker.get());
    m_mountsInFlight.erase(locker.get());
    std::erase_if(m_endingByForce,
                  [](const std::weak_ptr<Locker>& weak) { return weak.expired(); });
    m_endingByForce.push_back(locker);
    locker->unmount(true);
}

QStringList UserLockersHandler::removedAccessIds() const {
    return m_collaborators.settings
               ? m_collaborators.settings->get(defaultsKeys::removedAccessLockersId)
               : QStringList{};
}

bool UserLockersHandler::isAccessRemoved(const Locker& locker) const {
    return removedAccessIds().contains(locker.uuid());
}

// Keeps the list's order, so the front of the result is the first locker by name whose access was
// not removed. The removed ids are read once for the whole pass.
std::vector<UserLockersHandler::LockerPtr> UserLockersHandler::accessibleLockers() const {
    const QStringList removed = removedAccessIds();
    std::vector<LockerPtr> accessible;
    for (const LockerPtr& locker : m_userLockers) {
        if (!removed.contains(locker->uuid())) {
            accessible.push_back(locker);
        }
    }
    return accessible;
}

// Rebuilds the list for a user, who may be the same as before. The presented locker survives as
// the live object, the others are ended and made anew, and then a locker is presented if none is.
// The account's items are fetched last and can still add lockers.
void UserLockersHandler::reload(const QString& userId, const CXSecretBytes& key) {
    // Must come before the user id is set, because it clears that id. While no user is set, the
    // list changes it announces save nothing.
    forgetLockers(false);
    m_userId = userId;
    const QList<QUrl> stored =
        m_collaborators.recentLockers ? m_collaborators.recentLockers->decrypt(key) : QList<QUrl>{};
    std::vector<LockerPtr> rebuilt;
    for (const QUrl& url : stored) {
        if (!QFileInfo(url.toLocalFile()).isDir()) {
            // Its path names the locker: debug only.
            logInfo("Skipping a stored locker that is no folder", kReload);
            logDebug("The stored locker skipped: " + url.toString().toStdString(), kReload);
            continue;
        }
        // One folder that is no locker any more must not cost the user every other one.
        try {
            if (LockerPtr locker = makeLocker(url, std::nullopt, lockerType(url))) {
                rebuilt.push_back(std::move(locker));
            }
        } catch (...) {
            logError("Failed to decrypt user recents: " +
                         describeError(std::current_exception()).toStdString(),
                     kReload);
        }
    }
    // The account's cloud lockers are its own whatever the stored locations say (a list that
    // was lost, or written before they were made).
    for (const LockerInfo& info : accountCloudLockers()) {
        // A cloud locker already rebuilt from its stored location is passed over, or its folder
        // would be listed twice.
        if (std::ranges::any_of(rebuilt, [&](const LockerPtr& locker) {
                return isSameLocation(locker->containerURL(), info.containerURL);
            })) {
            continue;
        }
        // A locker that cannot be made is left out and the loop goes on with the next one.
        try {
            if (LockerPtr locker = makeLocker(info.containerURL, info.uuid, LockerType::cloud)) {
                rebuilt.push_back(std::move(locker));
            }
        } catch (...) {
        }
    }
    // The fresh twin of the presented locker is replaced by the object in use, which carries the
    // running mount and its listeners. If the stored locations lack it, it is added all the same.
    if (m_currentlyPresentedLocker) {
        std::erase_if(rebuilt, [&](const LockerPtr& locker) {
            return isSameLocation(locker->containerURL(),
                                  m_currentlyPresentedLocker->containerURL());
        });
        rebuilt.push_back(m_currentlyPresentedLocker);
    }
    sortLockers(rebuilt);
    m_userLockers = std::move(rebuilt);
    notifyLockersListChanged();
    for (const LockerPtr& locker : m_userLockers) {
        listen(locker);
    }
    // With nothing presented there are three outcomes: mount the first accessible locker, make the
    // first lockers during onboarding, or report an empty list. Making lockers is put off until
    // the account's items are known, since an empty local list does not prove that the account is
    // empty.
    bool firstLockersDue = false;
    if (!m_currentlyPresentedLocker) {
        const std::vector<LockerPtr> accessible = accessibleLockers();
        if (!accessible.empty()) {
            mountLockerAndMarkItAsPresented(accessible.front()->containerURL(), std::nullopt,
                                            accessible.front()->type(), 3);
        } else if (m_collaborators.settings &&
                   m_collaborators.settings->get(defaultsKeys::showOnboarding) &&
                   m_collaborators.firstLockers && m_collaborators.firstLockers->available()) {
            firstLockersDue = true;
        } else if (m_onEmptyLockersListAfterReload) {
            m_onEmptyLockersListAfterReload();
        }
    }
    fetchAccountLockers(firstLockersDue);
    // When first lockers are due, accountItemsFetched decides whether the timers start, so they
    // are held back here.
    if (!firstLockersDue) {
        startSyncTimers();
    }
}

void UserLockersHandler::startSyncTimers() {
    if (m_collaborators.cloudSync) {
        m_collaborators.cloudSync->startSyncTimers();
    }
}

// Yields the cloud lockers found on disk for the current user that also have an item in the
// account's storage. A folder with no such item is left out, and without a user the result is
// empty.
std::vector<LockerInfo> UserLockersHandler::accountCloudLockers() const {
    if (!m_userId || !m_collaborators.cloudLockersOnDisk || !m_collaborators.folderItems) {
        return {};
    }
    std::vector<LockerInfo> found;
    for (LockerInfo& info : m_collaborators.cloudLockersOnDisk(*m_userId)) {
        if (folderItem(info.uuid)) {
            found.push_back(std::move(info));
        }
    }
    return found;
}

// Decides whether first lockers may be made, so doubt counts as yes. The item storage must be
// present; it is used here without a check.
bool UserLockersHandler::accountHasLockers() const {
    // An item that could not be decoded might be a locker, so one of them is enough for a yes.
    if (!m_collaborators.folderItems->undecodedItemIds()->empty()) {
        return true;
    }
    // A folder that holds items (an organisation's root) is no locker of its own.
    const auto items = m_collaborators.folderItems->items();
    // Collects the ids that other items name as their folder. With a folder A and a folder B
    // inside A, A is a holder and does not count, while B does. With A alone, A counts. Ids are
    // lower-cased on both sides of the comparison.
    std::set<QString> holders;
    for (const api::LockerItem& item : *items) {
        if (item.itemKey.folderId) {
            holders.insert(QString::fromStdString(*item.itemKey.folderId).toLower());
        }
    }
    return std::ranges::any_of(*items, [&](const api::LockerItem& item) {
        return item.type == "folder" &&
               !holders.contains(QString::fromStdString(item.id).toLower());
    });
}

void UserLockersHandler::fetchAccountLockers(bool firstLockersDue) {
    // Numbers this fetch. If reload 5 starts while the answer to reload 4 is awaited, the answer
    // to 4 finds a different number and is dropped. A lock is caught by the cleared user id
    // instead.
    const std::uint64_t reload = ++m_reloads;
    if (!m_collaborators.folderItems) {
        // Nothing tells of the account's lockers: the list is all there is.
        if (firstLockersDue) {
            startFirstLockers();
        }
        return;
    }
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    m_collaborators.folderItems->fetchAndSaveToStorage(
        false, &dispatch::main(), [weak, reload, firstLockersDue](const FolderItemsResult& result) {
            const auto self = weak.lock();
            // A lock or a later reload meanwhile: that one decides.
            if (self && self->m_reloads == reload && self->m_userId) {
                self->accountItemsFetched(std::holds_alternative<rx::Error>(result),
                                          firstLockersDue);
            }
        });
}

// Second half of a reload, run once the items have arrived or failed to. It adds the cloud lockers
// the reload could not yet know of, then settles the question of first lockers that the reload
// left open.
void UserLockersHandler::accountItemsFetched(bool fetchFailed, bool firstLockersDue) {
    std::vector<LockerPtr> added;
    for (const LockerInfo& info : accountCloudLockers()) {
        // Lockers already in the list keep their objects and with them their mounts.
        if (findLocker(info.containerURL)) {
            continue;
        }
        try {
            if (LockerPtr locker = makeLocker(info.containerURL, info.uuid, LockerType::cloud)) {
                added.push_back(std::move(locker));
            }
        } catch (...) {
        }
    }
    if (!added.empty()) {
        for (const LockerPtr& locker : added) {
            listen(locker);
            m_userLockers.push_back(locker);
        }
        sortLockers(m_userLockers);
        notifyLockersListChanged();
    }
    // The reload has already dealt with presenting and started the timers.
    if (!firstLockersDue) {
        return;
    }
    // A locker that turned up with the fetch is presented and none are made. First lockers need
    // three things together: nothing presented, a fetch that succeeded, and an account without
    // lockers.
    if (!m_currentlyPresentedLocker && !accessibleLockers().empty()) {
        presentFirstLocker();
    } else if (!m_currentlyPresentedLocker && !fetchFailed && !accountHasLockers()) {
        // The return leaves the sync timers unstarted on this path.
        startFirstLockers();
        return;
    } else if (!m_currentlyPresentedLocker && m_onEmptyLockersListAfterReload) {
        // The account has lockers, or cannot tell: its first lockers are not made again.
        m_onEmptyLockersListAfterReload();
    }
    startSyncTimers();
}

void UserLockersHandler::startFirstLockers() {
    // One flow at a time: a second unlock meanwhile must not make a second pair.
    if (m_firstLockersRunning) {
        return;
    }
    m_firstLockersRunning = true;
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    // Passed for both error and completion, so a failed flow also frees the flag and a later
    // unlock can try again.
    const auto ended = [weak] {
        if (const auto self = weak.lock()) {
            self->m_firstLockersRunning = false;
        }
    };
    m_subscriptions.subscribe(
        m_collaborators.firstLockers->createFirstLockers(), {}, [ended](rx::Error) { ended(); },
        ended);
}

// Takes lockers off the list and ends them by force. With all set the presented locker goes too;
// otherwise it stays listed and mounted, as reload needs it.
void UserLockersHandler::forgetLockers(bool all) {
    // Cleared first so that the list changes announced below find no user and leave the stored
    // locations as they are.
    m_userId.reset();
    std::vector<LockerPtr> toForget;
    if (all) {
        m_currentlyPresentedLocker.reset();
        notifyPresentedLockerChanged();
        toForget = m_userLockers;
    } else {
        for (const LockerPtr& locker : m_userLockers) {
            if (!m_currentlyPresentedLocker ||
                locker->containerURL() != m_currentlyPresentedLocker->containerURL()) {
                toForget.push_back(locker);
            }
        }
    }
    for (const LockerPtr& locker : toForget) {
        // Every locker that leaves the list is ended, not only the first of its uuid.
        std::vector<LockerPtr> leaving;
        // Works on all entries that share the uuid. With two such entries the first round removes
        // both, and the second round finds nothing left and moves on. The presented locker is
        // spared even when it shares the uuid.
        for (const LockerPtr& listed : m_userLockers) {
            if (listed->uuid() == locker->uuid() && listed != m_currentlyPresentedLocker) {
                leaving.push_back(listed);
            }
        }
        if (leaving.empty()) {
            continue;
        }
        for (const LockerPtr& gone : leaving) {
            endByForce(gone);
        }
        std::erase_if(m_userLockers, [&](const LockerPtr& listed) {
            return std::ranges::find(leaving, listed) != leaving.end();
        });
        notifyLockersListChanged();
    }
    // Ended lockers no longer report to the handler, so the overall sync flag has to be worked out
    // again from those that remain.
    updateSyncing();
}

void UserLockersHandler::addLockersStateChangeListener(StateChangeListener listener) {
    m_protocolStateListeners.push_back(std::move(listener));
}

void UserLockersHandler::setOnEmptyLockersListAfterReload(std::function<void()> handler) {
    m_onEmptyLockersListAfterReload = std::move(handler);
}

// Ends and removes all entries at that location, and does nothing if there are none. If the
// presented locker was among them, another one is presented.
void UserLockersHandler::removeLocker(const QUrl& containerUrl) {
    // Holding the locker here keeps it alive after it has left the list, as its location is
    // compared once more below.
    const LockerPtr removed = findLocker(containerUrl);
    if (!removed) {
        return;
    }
    std::vector<LockerPtr> leaving;
    for (const LockerPtr& listed : m_userLockers) {
        if (isSameLocation(listed->containerURL(), containerUrl)) {
            leaving.push_back(listed);
        }
    }
    for (const LockerPtr& gone : leaving) {
        endByForce(gone);
    }
    std::erase_if(m_userLockers, [&](const LockerPtr& listed) {
        return std::ranges::find(leaving, listed) != leaving.end();
    });
    notifyLockersListChanged();
    if (m_currentlyPresentedLocker &&
        isSameLocation(m_currentlyPresentedLocker->containerURL(), removed->containerURL())) {
        m_currentlyPresentedLocker.reset();
        notifyPresentedLockerChanged();
        std::weak_ptr<UserLockersHandler> weak = weak_from_this();
        if (m_collaborators.keyGate) {
            // The key itself is not used: the gate serves to put off presenting the next locker
            // until a secret key is available.
            m_collaborators.keyGate->requestSecretKey(dispatch::main(),
                                                      [weak](const CXSecretBytes&) {
                                                          if (const auto self = weak.lock()) {
                                                              self->presentFirstLocker();
                                                          }
                                                      });
        }
    }
    updateSyncing();
}

// Replaces the cloud part of the list with the given records and leaves local lockers untouched.
// Lockers that match a record are reused, missing ones are made, and those without a record are
// ended.
void UserLockersHandler::updateCloudLockers(const std::vector<LockerInfo>& records) {
    std::vector<LockerPtr> currentCloud;
    std::vector<LockerPtr> locals;
    for (const LockerPtr& locker : m_userLockers) {
        (locker->type() == LockerType::cloud ? currentCloud : locals).push_back(locker);
    }
    std::vector<LockerPtr> cloud;
    for (const LockerInfo& record : records) {
        // Reusing the object preserves its mount and its listeners. Both uuid and location have to
        // match, so a locker whose folder moved is made anew. The last condition stops one object
        // from being listed twice when records repeat.
        const auto reused = std::ranges::find_if(currentCloud, [&](const LockerPtr& locker) {
            return locker->uuid().toLower() == record.uuid.toLower() &&
                   isSameLocation(locker->containerURL(), record.containerURL) &&
                   std::ranges::find(cloud, locker) == cloud.end();
        });
        if (reused != currentCloud.end()) {
            cloud.push_back(*reused);
            continue;
        }
        try {
            if (LockerPtr made = makeLocker(record.containerURL, record.uuid, LockerType::cloud)) {
                listen(made);
                cloud.push_back(std::move(made));
            }
        } catch (...) {
        }
    }
    std::vector<LockerPtr> dropped;
    for (const LockerPtr& locker : currentCloud) {
        if (std::ranges::find(cloud, locker) == cloud.end()) {
            dropped.push_back(locker);
        }
    }
    std::vector<LockerPtr> list = std::move(locals);
    list.insert(list.end(), cloud.begin(), cloud.end());
    sortLockers(list);
    // The new list is in place before the dropped lockers are ended, so anything that runs during
    // their unmounting no longer finds them in it.
    m_userLockers = std::move(list);
    // A cloud locker the service no longer lists must not stay mounted decrypted.
    for (const LockerPtr& gone : dropped) {
        endByForce(gone);
    }
    notifyLockersListChanged();
    if (m_currentlyPresentedLocker &&
        std::ranges::find(dropped, m_currentlyPresentedLocker) != dropped.end()) {
        // Reset before the next locker is presented: mounting remembers the presented locker as
        // the one to go back to on failure, and that must not be a locker just dropped.
        m_currentlyPresentedLocker.reset();
        notifyPresentedLockerChanged();
        presentFirstLocker();
    }
    trackSharedLockers();
    updateSyncing();
}

// Compares ids without regard to case and returns a copy, which stays valid after the snapshot of
// items is released. Nullopt stands for both no storage and no such item.
std::optional<api::LockerItem> UserLockersHandler::folderItem(const QString& uuid) const {
    if (!m_collaborators.folderItems) {
        return std::nullopt;
    }
    const QString wanted = uuid.toLower();
    const auto items = m_collaborators.folderItems->items();
    for (const api::LockerItem& item : *items) {
        if (QString::fromStdString(item.id).toLower() == wanted) {
            return item;
        }
    }
    return std::nullopt;
}

void UserLockersHandler::trackSharedLockers() {
    if (!m_collaborators.shareAnalytics) {
        return;
    }
    // Counts the listed lockers whose item is read-only. Those without an item do not count, and a
    // count of zero is reported too.
    std::int64_t count = 0;
    for (const LockerPtr& locker : m_userLockers) {
        const std::optional<api::LockerItem> item = folderItem(locker->uuid());
        if (item && item->isReadOnly()) {
            ++count;
        }
    }
    m_collaborators.shareAnalytics->trackLoadSharedLockers(count);
}

// Records that the user lost access, which takes the locker out of accessibleLockers but leaves it
// in the list. An id may be stored twice; deleteRemovedAccessLocker takes out all its copies.
void UserLockersHandler::markLockerAccessRemoved(const QString& uuid) {
    if (m_collaborators.settings) {
        m_collaborators.settings->update(defaultsKeys::removedAccessLockersId,
                                         [&](QStringList& ids) { ids.append(uuid); });
    }
    if (m_currentlyPresentedLocker && m_currentlyPresentedLocker->uuid() == uuid &&
        m_collaborators.keyGate) {
        std::weak_ptr<UserLockersHandler> weak = weak_from_this();
        m_collaborators.keyGate->requestSecretKey(dispatch::main(), [weak](const CXSecretBytes&) {
            if (const auto self = weak.lock()) {
                // The locker just marked is passed over here. If no accessible one is left,
                // nothing stays presented.
                self->presentFirstLocker();
            }
        });
    }
}

// Clears the record of the lost access, takes the locker off the list by force and then deletes
// its folder. A locker that was made for the request but not listed works as well: removeLocker
// finds nothing and the folder is still deleted.
void UserLockersHandler::deleteRemovedAccessLocker(const LockerPtr& locker) {
    if (!locker) {
        return;
    }
    if (m_collaborators.settings) {
        m_collaborators.settings->update(defaultsKeys::removedAccessLockersId,
                                         [&](QStringList& ids) { ids.removeAll(locker->uuid()); });
    }
    const QUrl folder = locker->containerURL();
    removeLocker(folder);
    // Copied out so that the deletion, which may run much later, does not depend on the handler
    // still being there.
    const auto deleteFolder = m_collaborators.deleteFolder;
    if (!deleteFolder) {
        return;
    }
    // Deleting the cipher folder under a volume still being ended would pull it from under the
    // file system; it goes once the locker is unmounted.
    whenUnmounted(locker, [deleteFolder, folder] { deleteFolder(folder); });
}

// Calls done at once if the locker is already unmounted, otherwise on its first unmounted report.
// It uses a listener of its own because the handler may have stopped listening to the locker, as
// endByForce does.
void UserLockersHandler::whenUnmounted(const LockerPtr& locker, std::function<void()> done) {
    if (locker->state() == MountState::unmounted) {
        done();
        return;
    }
    // A shared holder lets the closure name the listener that contains it. Holder, listener and
    // closure thus keep each other alive until the report comes, and the reset at the end breaks
    // that ring.
    auto waiter = std::make_shared<std::shared_ptr<LockerStateListener>>();
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    *waiter = std::make_shared<OnceUnmounted>([weak, waiter, done = std::move(done)] {
        done();
        // Let go on the next turn: the locker is still calling this listener.
        dispatch::main().async([weak, waiter] {
            if (const auto self = weak.lock()) {
                std::erase(self->m_unmountWaiters, *waiter);
            }
            waiter->reset();
        });
    });
    m_unmountWaiters.push_back(*waiter);
    locker->addStateListener(*waiter);
}

// Compares plain paths. The locker is listened to before it is listed, so its reports arrive from
// the start.
void UserLockersHandler::addLockerIfMissing(const LockerPtr& locker) {
    const QString path = locker->containerURL().path();
    if (std::ranges::any_of(m_userLockers, [&](const LockerPtr& listed) {
            return listed->containerURL().path() == path;
        })) {
        return;
    }
    listen(locker);
    m_userLockers.push_back(locker);
    sortLockers(m_userLockers);
    notifyLockersListChanged();
}

// To be called after a change of the list. It renews the remembered locations, asks for the key to
// save them, tells the observers, and asks for the key again to refresh the config versions.
void UserLockersHandler::notifyLockersListChanged() {
    // Rebuilt now but read when the key arrives. Of two changes made while the key is awaited,
    // both saves therefore write the latest list.
    m_recentLockersUrls.clear();
    for (const LockerPtr& locker : m_userLockers) {
        m_recentLockersUrls.push_back(locker->containerURL());
    }
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    // A save belongs to the user it was asked for: after a lock (no user) or for another user it
    // writes nothing, so the emptied list of a lock never replaces the stored locations.
    if (m_userId && m_collaborators.keyGate) {
        m_collaborators.keyGate->requestSecretKey(
            dispatch::main(), [weak, requestedFor = *m_userId](const CXSecretBytes& key) {
                const auto self = weak.lock();
                // Example: a save asked for by user A is skipped if B is signed in, or nobody,
                // when the key comes.
                if (self && self->m_userId == requestedFor) {
                    self->saveRecentLockers(key);
                }
            });
    }
    emit userLockersListChanged();
    if (m_collaborators.keyGate) {
        m_collaborators.keyGate->requestSecretKey(dispatch::main(),
                                                  [weak](const CXSecretBytes& key) {
                                                      if (const auto self = weak.lock()) {
                                                          self->refreshConfigVersions(key);
                                                      }
                                                  });
    }
}

void UserLockersHandler::saveRecentLockers(const CXSecretBytes& key) {
    if (!m_collaborators.recentLockers) {
        return;
    }
    const QList<QUrl> urls(m_recentLockersUrls.begin(), m_recentLockersUrls.end());
    m_collaborators.recentLockers->encrypt(key, urls, [] {});
}

void UserLockersHandler::refreshConfigVersions(const CXSecretBytes& key) {
    // Walks a copy, so a change of the list set off from inside the loop cannot invalidate the
    // iteration.
    for (const LockerPtr& locker : std::vector<LockerPtr>(m_userLockers)) {
        // The value used whenever the real one cannot be had: no item, no decryption function, a
        // failed decryption or an item without a version. Each locker thus gets some version on
        // every pass.
        ConfigVersion version = ConfigVersion::v3;
        const std::optional<api::LockerItem> item = folderItem(locker->uuid());
        if (item && m_collaborators.decryptItem) {
            try {
                const CXSecretBytes plain = m_collaborators.decryptItem(*item, key);
                const std::optional<FolderItemValue> value =
                    decode<FolderItemValue>(secretBytesView(plain), false);
                if (value && value->configVersion) {
                    version = *value->configVersion;
                }
            } catch (...) {
            }
        }
        locker->setConfigVersion(version);
    }
}

// Tells both audiences, the stream's subscribers and the signal's receivers. Callers change the
// presented locker first, so that both read the new one.
void UserLockersHandler::notifyPresentedLockerChanged() {
    m_presentedPublisher.onNext(rx::Unit{});
    emit currentlyPresentedLockerChanged();
}

// Stops presenting the locker but does not unmount it or take it off the list.
void UserLockersHandler::clearPresentedLocker() {
    m_currentlyPresentedLocker.reset();
    notifyPresentedLockerChanged();
}

// Entry point for showing a locker: it finds or makes the locker, marks it as presented and then
// starts the mount. The locker is therefore presented before it is mounted, and handleMountFailure
// turns this back. onSuccess is not called when the locker cannot be made or its access was
// removed.
void UserLockersHandler::mountLockerAndMarkItAsPresented(const QUrl& containerUrl,
                                                         const std::optional<QString>& lockerUUID,
                                                         LockerType lockerType, int retryCount,
                                                         OnSuccess onSuccess) {
    // Runs before any check, so it also fires for a request that ends early. The function it hands
    // out may be empty.
    if (m_collaborators.lockerOpenedHook) {
        if (const std::function<void()> hook = m_collaborators.lockerOpenedHook()) {
            hook();
        }
    }
    // Already presented: no mount is requested, observers are told again and onSuccess runs at
    // once.
    if (m_currentlyPresentedLocker &&
        isSameLocation(m_currentlyPresentedLocker->containerURL(), containerUrl)) {
        notifyPresentedLockerChanged();
        if (onSuccess) {
            onSuccess(*m_currentlyPresentedLocker);
        }
        return;
    }
    LockerPtr locker = findLocker(containerUrl);
    if (!locker) {
        try {
            locker = makeLocker(containerUrl, lockerUUID, lockerType);
        } catch (...) {
        }
        if (!locker) {
            return;
        }
    }
    // Checked before the locker is listed or presented, so a locker without access changes
    // neither.
    if (isAccessRemoved(*locker)) {
        showRemovedAccessAlert(locker);
        return;
    }
    // Taken before the overwrite, as it is what a failed mount goes back to. Listing must also
    // precede mounting, because requestKeyAndMount gives up on a locker that is not in the list.
    LockerPtr previous = m_currentlyPresentedLocker;
    addLockerIfMissing(locker);
    m_currentlyPresentedLocker = locker;
    notifyPresentedLockerChanged();
    mountPresented(locker, retryCount, std::move(onSuccess), std::move(previous));
}

// The state alone is not enough: while the key is awaited the locker still reads as unmounted,
// though a mount has been asked for.
bool UserLockersHandler::isMounting(const Locker& locker) const {
    return locker.state() == MountState::mounting || m_mountsInFlight.contains(&locker);
}

// Acts on the state the locker is in: join a running mount, finish at once if mounted, wait out an
// unmount, or start a mount.
void UserLockersHandler::mountPresented(const LockerPtr& locker, int retryCount,
                                        OnSuccess onSuccess, LockerPtr previous) {
    if (isMounting(*locker)) {
        // A second mount would only fail as already mounted: wait for the one under way.
        if (onSuccess) {
            // Called by runWaitingForMount once the locker is mounted, and dropped if the mount
            // fails.
            m_waitingForMount[locker.get()].push_back(std::move(onSuccess));
        }
        return;
    }
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    std::weak_ptr<Locker> weakLocker = locker;
    switch (locker->state()) {
        case MountState::mounted:
            trackOpenLocker(*locker);
            unmountLockers(locker.get(), false);
            if (onSuccess) {
                onSuccess(*locker);
            }
            return;
        case MountState::unmounting:
            // Each look at a locker still unmounting uses up one retry. Starting from 3, it looks
            // again after the delay with 2, then 1, then 0 left, and at 0 it stops polling and
            // waits for the state report.
            if (retryCount >= 1) {
                dispatch::main().asyncAfter(
                    m_collaborators.retryDelay,
                    [weak, weakLocker, retryCount, onSuccess = std::move(onSuccess),
                     previous = std::move(previous)]() mutable {
                        const auto self = weak.lock();
                        const auto again = weakLocker.lock();
                        // If another locker was presented during the delay, this request has lost
                        // its purpose and ends quietly.
                        if (self && again && self->m_currentlyPresentedLocker == again) {
                            self->mountPresented(again, retryCount - 1, std::move(onSuccess),
                                                 std::move(previous));
                        }
                    });
                return;
            }
            // Run by stateChanged when the locker reports unmounted. There is one slot per locker,
            // so a later request takes the place of an earlier one.
            m_waitingForUnmount[locker.get()] = [weak, weakLocker, onSuccess = std::move(onSuccess),
                                                 previous = std::move(previous)] {
                const auto self = weak.lock();
                const auto again = weakLocker.lock();
                if (self && again && self->m_currentlyPresentedLocker == again) {
                    self->requestKeyAndMount(again, onSuccess, previous);
                }
            };
            return;
        case MountState::unmounted:
        // A mounting locker was already handled at the top; the case is listed to complete the
        // switch.
        case MountState::mounting:
            requestKeyAndMount(locker, std::move(onSuccess), std::move(previous));
            return;
    }
}

// Waits for the secret key, checks that the locker is still wanted and still unmounted, then
// mounts it. Without a key gate nothing is mounted and onSuccess is not called.
void UserLockersHandler::requestKeyAndMount(const LockerPtr& locker, OnSuccess onSuccess,
                                            LockerPtr previous) {
    if (!m_collaborators.keyGate) {
        return;
    }
    // Marked before the key is requested, so that a second request in the meantime joins this
    // mount and does not ask for another.
    m_mountsInFlight.insert(locker.get());
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    std::weak_ptr<Locker> weakLocker = locker;
    m_collaborators.keyGate->requestSecretKey(
        dispatch::main(), [weak, weakLocker, onSuccess = std::move(onSuccess),
                           previous = std::move(previous)](const CXSecretBytes& key) {
            const auto self = weak.lock();
            const auto locker = weakLocker.lock();
            if (!self || !locker) {
                return;
            }
            // Unmarked for the checks below. If the mark stayed, the call back into mountPresented
            // would take this very request for a mount under way and only queue its caller.
            self->m_mountsInFlight.erase(locker.get());
            // A locker forgotten while the key was awaited (a lock) is not mounted again.
            if (std::ranges::find(self->m_userLockers, locker) == self->m_userLockers.end()) {
                return;
            }
            if (locker->state() != MountState::unmounted) {
                // It moved while the key was awaited.
                self->mountPresented(locker, 0, onSuccess, previous);
                return;
            }
            self->m_mountsInFlight.insert(locker.get());
            locker->prepareAndMount(
                key,
                [weak, weakLocker, onSuccess] {
                    // If the handler is gone but the locker lives, the caller is still told of the
                    // mount, without the handler's own follow-up.
                    const auto self = weak.lock();
                    const auto locker = weakLocker.lock();
                    if (self && locker) {
                        self->handleMountSuccess(locker, onSuccess);
                    } else if (locker && onSuccess) {
                        onSuccess(*locker);
                    }
                },
                [weak, weakLocker, previous](const rx::Error& error) {
                    // Handled on a later turn of the main queue, so the handler's state is not
                    // changed from within the locker's own failure path.
                    dispatch::main().async([weak, weakLocker, previous, error] {
                        const auto self = weak.lock();
                        const auto locker = weakLocker.lock();
                        if (self && locker) {
                            self->handleMountFailure(error, locker, previous);
                        }
                    });
                });
        });
}

void UserLockersHandler::trackOpenLocker(const Locker& locker) const {
    if (!m_collaborators.track) {
        return;
    }
    m_collaborators.track(TrackableEvent{.category = locker.type() == LockerType::cloud
                                                         ? EventCategory::cloudFileManagement
                                                         : EventCategory::fileManagement,
                                         .action = EventAction::openLocker,
                                         .label = {},
                                         .value = 0});
}

// Ends a mount this handler started. The other lockers are unmounted now and not earlier, so a
// failed mount does not cost the user the locker used before. The caller that started the mount is
// told first, then those who joined it.
void UserLockersHandler::handleMountSuccess(const LockerPtr& locker, const OnSuccess& onSuccess) {
    // Until this point the mark makes stateChanged leave the waiting callers alone, so one mount
    // is not tracked twice.
    m_mountsInFlight.erase(locker.get());
    trackOpenLocker(*locker);
    // A locker that is no longer the presented one does not end the presented one.
    if (m_currentlyPresentedLocker == locker) {
        unmountLockers(locker.get(), false);
    }
    if (onSuccess) {
        onSuccess(*locker);
    }
    runWaitingForMount(*locker);
}

void UserLockersHandler::runWaitingForMount(Locker& locker) {
    const auto waiting = m_waitingForMount.find(&locker);
    if (waiting == m_waitingForMount.end()) {
        return;
    }
    // Moved out and erased before the calls: a caller may come back into the handler and change
    // the map, which would invalidate the iterator.
    const std::vector<OnSuccess> callers = std::move(waiting->second);
    m_waitingForMount.erase(waiting);
    for (const OnSuccess& caller : callers) {
        caller(locker);
    }
}

// Clears up after a failed mount, tells the user and goes back to the locker presented before.
// Callers that joined the mount are dropped without being called.
void UserLockersHandler::handleMountFailure(const std::exception_ptr& error,
                                            const LockerPtr& locker,
                                            const LockerPtr& previousLocker) {
    m_mountsInFlight.erase(locker.get());
    m_waitingForMount.erase(locker.get());
    // A locker forgotten meanwhile (a lock ended its mount) has nothing left to report.
    if (std::ranges::find(m_userLockers, locker) == m_userLockers.end()) {
        return;
    }
    logError("Failed to mount locker: " + errorText(error), kHandleMountFailure);
    // Nullopt when there is no function to ask or no default was set; the locker then counts as
    // not being the default.
    const std::optional<QUrl> defaultLocation =
        m_collaborators.defaultLockerURL ? m_collaborators.defaultLockerURL() : std::nullopt;
    const bool atDefault =
        defaultLocation && isSameLocation(*defaultLocation, locker->containerURL());
    if (const std::optional<CommonError> common = rx::errorAs<CommonError>(error)) {
        const bool noAccess = common->kind() == CommonError::Case::noAccessToLocker ||
                              common->kind() == CommonError::Case::itemNotFound;
        if (noAccess) {
            logInfo("Tried opening locker without access", kHandleMountFailure);
        }
        // Only a locker the user cannot open any more stops being the default; a passing
        // failure keeps it.
        if (noAccess && atDefault && m_collaborators.removeDefaultLockerURL) {
            // A failure to clear the default is ignored, so the alert and the return to the
            // previous locker still take place.
            try {
                m_collaborators.removeDefaultLockerURL();
            } catch (...) {
            }
        }
    }
    // The failure window tells what went wrong and how to mend it: no alert over it.
    if (m_collaborators.alerts && !locker->isFuseFailurePresented()) {
        m_collaborators.alerts->showMountFailure(userErrorText(error));
    }
    // Skipped if another locker was presented meanwhile. The previous locker may be null, which
    // leaves nothing presented, and it is not mounted again from here.
    if (m_currentlyPresentedLocker == locker) {
        m_currentlyPresentedLocker = previousLocker;
        notifyPresentedLockerChanged();
    }
}

void UserLockersHandler::showRemovedAccessAlert(const LockerPtr& locker) {
    if (!m_collaborators.alerts) {
        return;
    }
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    // The closure owns the locker, since one made just for this request is in no list and would be
    // gone by the time the user answers.
    m_collaborators.alerts->showRemovedAccessAlert([weak, locker] {
        if (const auto self = weak.lock()) {
            self->deleteRemovedAccessLocker(locker);
        }
    });
}

// Unmounts all listed lockers but the one at the location of except; null exempts none. Unforced,
// it asks just the mounted ones, and a locker that refuses is left to the periodic soft unmount.
void UserLockersHandler::unmountLockers(const Locker* except, bool force) {
    for (const LockerPtr& locker : std::vector<LockerPtr>(m_userLockers)) {
        if (except && isSameLocation(locker->containerURL(), except->containerURL())) {
            continue;
        }
        // A forced unmount also ends a mount under way, which would else stay mounted.
        if (locker->state() == MountState::mounted ||
            (force && locker->state() == MountState::mounting)) {
            locker->unmount(force);
        }
    }
}

// Presents the first accessible locker by name. If that one is already presented, observers are
// merely told again; if there is none, the presented locker is cleared.
void UserLockersHandler::presentFirstLocker() {
    const std::vector<LockerPtr> accessible = accessibleLockers();
    if (!accessible.empty()) {
        mountLockerAndMarkItAsPresented(accessible.front()->containerURL(), std::nullopt,
                                        accessible.front()->type(), 3);
        return;
    }
    m_currentlyPresentedLocker.reset();
    notifyPresentedLockerChanged();
}

// One pass of the repeating timer over lockers flagged for a soft unmount. A locker that is
// syncing is skipped and gets its turn on a later pass, as the flag is not touched here.
void UserLockersHandler::softUnmountPendingLockers() {
    for (const LockerPtr& locker : std::vector<LockerPtr>(m_userLockers)) {
        if (!locker->wantsToBeSoftlyUnmounted() || locker->state() != MountState::mounted) {
            continue;
        }
        if (locker->syncStateHandler().isSyncing()) {
            continue;
        }
        // Announces unmounting, asks the file system on a worker thread, and on a refusal goes
        // back to mounted and flagged for the next pass.
        locker->unmount(false);
    }
}

void UserLockersHandler::forceUnmountPoints(const std::vector<std::string>& points) const {
    if (points.empty() || !m_collaborators.fs) {
        return;
    }
    // The calls run off the main thread because they may block. The detached thread works on its
    // own copies and not on the handler, which may be destroyed before it ends.
    std::thread([fs = m_collaborators.fs, points] {
        for (const std::string& point : points) {
            fs->unmountForce(point);
        }
    }).detach();
}

// Clears what a lock leaves mounted below the mount root, in two rounds. The first spares mount
// points that a locker is still ending by itself; the second, after a delay, forces whatever is
// left. It relies on endByForce having recorded the lockers.
void UserLockersHandler::sweepMountsAfterLock() {
    if (!m_collaborators.mountRoot || !m_collaborators.mountTable) {
        return;
    }
    const std::optional<std::string> root = m_collaborators.mountRoot();
    if (!root) {
        return;
    }
    // Reads the mount table anew on each call, limited to the current user and the mount root. It
    // captures this, so the delayed round calls it after the weak pointer has been locked.
    const auto pointsNow = [this, root] {
        return stuckLockerPoints(m_collaborators.mountTable(), ::getuid(), {*root});
    };
    std::vector<std::string> untended;
    for (const std::string& point : pointsNow()) {
        // Example: of two points left, one belongs to a recorded locker in state unmounting and is
        // spared, while the other has no such locker and is forced now. A recorded locker that has
        // since been destroyed spares nothing.
        const bool ending =
            std::ranges::any_of(m_endingByForce, [&](const std::weak_ptr<Locker>& weak) {
                const auto locker = weak.lock();
                return locker && locker->state() == MountState::unmounting &&
                       locker->mountedPath().toStdString() == point;
            });
        if (!ending) {
            untended.push_back(point);
        }
    }
    forceUnmountPoints(untended);
    std::weak_ptr<UserLockersHandler> weak = weak_from_this();
    dispatch::main().asyncAfter(m_collaborators.lockSweepDelay, [weak, pointsNow] {
        if (const auto self = weak.lock()) {
            self->forceUnmountPoints(pointsNow());
        }
    });
}

SyncState UserLockersHandler::cloudLockersSyncState() const {
    std::vector<std::pair<LockerType, std::optional<SyncState>>> states;
    for (const LockerPtr& locker : m_userLockers) {
        states.emplace_back(locker->type(), locker->syncStateHandler().state());
    }
    // Without a way to ask, the network counts as reachable.
    const bool reachable =
        !m_collaborators.isNetworkReachable || m_collaborators.isNetworkReachable();
    return aggregateSyncState(reachable, states);
}

// Works out whether any listed locker syncs and passes it on to the file system proxy. To be
// called after lockers leave the list as well as on sync reports.
void UserLockersHandler::updateSyncing() {
    const bool syncing = std::ranges::any_of(m_userLockers, [](const LockerPtr& locker) {
        return locker->syncStateHandler().isSyncing();
    });
    LockerFSProxy::shared().setAnyLockerSyncing(syncing);
    // exchange returns the previous value, so the signal marks the change from syncing to idle:
    // the sequence true, true, false, false emits it once, at the first false.
    if (m_anySyncing.exchange(syncing) && !syncing) {
        emit syncingStopped();
    }
}

// Reports from the lockers arrive here. Observers are told first, then the requests waiting for
// this state are carried on.
void UserLockersHandler::stateChanged(Locker& locker) {
    emit lockerStateChanged(&locker);
    const bool isFirst = !m_userLockers.empty() && m_userLockers.front().get() == &locker;
    // Goes over a copy, so a listener that adds another one does not disturb the loop.
    for (const StateChangeListener& listener : std::vector(m_protocolStateListeners)) {
        listener(protocolState(locker.state()), isFirst);
    }
    switch (locker.state()) {
        case MountState::mounted:
            // A mount someone else started, which a presenting waits for: it counts as that
            // presenting's mount.
            if (!m_mountsInFlight.contains(&locker) && m_waitingForMount.contains(&locker)) {
                trackOpenLocker(locker);
                if (m_currentlyPresentedLocker.get() == &locker) {
                    unmountLockers(&locker, false);
                }
                runWaitingForMount(locker);
            }
            break;
        case MountState::unmounted: {
            // Unmounted while no mount of this handler is in flight means that the awaited mount
            // will not come, so its callers are dropped. With one in flight, its own success or
            // failure settles them.
            if (!m_mountsInFlight.contains(&locker)) {
                m_waitingForMount.erase(&locker);
            }
            const auto waiting = m_waitingForUnmount.find(&locker);
            if (waiting != m_waitingForUnmount.end()) {
                // Taken out of the map before it runs, because mounting may register a new waiter
                // for the same locker.
                const std::function<void()> mount = std::move(waiting->second);
                m_waitingForUnmount.erase(waiting);
                mount();
            }
            break;
        }
        case MountState::mounting:
        case MountState::unmounting:
            break;
    }
}

// A progress report may be the one that ends the last sync, so the overall flag is worked out
// again each time.
void UserLockersHandler::syncStateChanged(Locker& locker, int progress) {
    emit lockerSyncStateChanged(&locker, progress);
    updateSyncing();
}

void UserLockersHandler::fileListChanged() {
    emit lockerFileListChanged();
}

bool UserLockersHandler::anyLockerIn(MountState state) const {
    return std::ranges::any_of(
        m_userLockers, [state](const LockerPtr& locker) { return locker->state() == state; });
}

// Given in lower case so that it can be compared with ids lower-cased elsewhere; nullopt when
// nothing is presented.
std::optional<std::string> UserLockersHandler::presentedLockerUuid() const {
    if (!m_currentlyPresentedLocker) {
        return std::nullopt;
    }
    return m_currentlyPresentedLocker->uuid().toLower().toStdString();
}

}  // namespace cofferix
