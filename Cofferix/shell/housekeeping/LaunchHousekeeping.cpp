#include "shell/housekeeping/LaunchHousekeeping.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "VexoLogger/Logger.h"
#include "include/lockerfs.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "shell/housekeeping/StuckLockers.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

// What the worker and the waiting launch share; the worker may outlive the wait.
struct UnmountRun {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t finished = 0;
};

void removeIgnoringFailure(KeychainStringStore& keychain, KeychainValueKey key) {
    try {
        keychain.remove(key);
    } catch (const KeychainError&) {
        // A missing item or an unreachable keychain: nothing more can be done at launch.
    }
}

}  // namespace

LaunchHousekeeping::LaunchHousekeeping(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

void LaunchHousekeeping::unmountThroughFileSystem(const std::string& mountPoint) {
    unmountLockerfsForce(mountPoint.data(), static_cast<int64_t>(mountPoint.size()));
}

void LaunchHousekeeping::unmountStuckLockers() {
    const std::vector<std::string> roots = m_collaborators.mountRoots
                                               ? m_collaborators.mountRoots->lockerMountRoots()
                                               : std::vector<std::string>{};
    if (roots.empty()) {
        return;
    }
    const std::vector<std::string> points =
        stuckLockerPoints(m_collaborators.mountTable(), m_collaborators.uid, roots);
    if (points.empty()) {
        return;
    }
    for (const std::string& point : points) {
        m_collaborators.logger.debug("Unmounting stuck locker: " + point);
    }
    auto run = std::make_shared<UnmountRun>();
    std::thread([run, points, unmount = m_collaborators.forceUnmount] {
        for (const std::string& point : points) {
            unmount(point);
            std::lock_guard lock(run->mutex);
            ++run->finished;
            run->changed.notify_all();
        }
    }).detach();
    std::unique_lock lock(run->mutex);
    for (std::size_t waited = 0; waited < points.size(); ++waited) {
        const bool done = run->changed.wait_for(lock, m_collaborators.unmountBound,
                                                [&] { return run->finished > waited; });
        if (!done) {
            m_collaborators.logger.warning("Unmounting stuck lockers did not finish in time");
            return;
        }
    }
}

void LaunchHousekeeping::removeTokensOfUnknownUser() {
    KeychainStringStore& keychain = m_collaborators.keychain;
    const bool anyToken = keychain.loadString(KeychainValueKey::token).has_value() ||
                          keychain.loadString(KeychainValueKey::renewToken).has_value();
    if (!anyToken || currentUser(*m_collaborators.settings, m_collaborators.logger)) {
        return;
    }
    m_collaborators.logger.info("Removing unknwon user's token and renew token");
    removeIgnoringFailure(keychain, KeychainValueKey::token);
    removeIgnoringFailure(keychain, KeychainValueKey::renewToken);
}

}  // namespace cofferix
