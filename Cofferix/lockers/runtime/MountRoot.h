#pragma once

#include <sys/types.h>

#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mountwatch/MountInfo.h"
#include "shell/housekeeping/LockerMountRoots.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The one folder below which this run mounts lockers, in place of a system-wide volumes folder.
// Candidates in order: the deployment's "lockers.mountRoot", "$XDG_RUNTIME_DIR/Cofferix/Volumes",
// "$XDG_CACHE_HOME/Cofferix/Volumes" (or "~/.cache/..."). A candidate that is a link, is owned by
// another user or lies inside a locker folder is refused (logged) for the next one. Mounts are
// told from the mount table only: nothing here opens a path the table lists. Safe from any
// thread.
class MountRoot final : public LockerMountRoots {
public:
    struct Settings {
        QString configured;
        QString runtimeDir;
        QString cacheHome;
        uid_t uid = 0;
        std::function<std::vector<mountwatch::MountEntry>()> mountTable =
            &mountwatch::MountInfo::readOwn;

        // This run's: the deployment configuration, the XDG variables, the real user.
        static Settings fromEnvironment();
    };

    MountRoot(Settings settings, vexo::Logger& logger);

    // Every candidate, refused or not: an earlier run may have mounted below any of them.
    std::vector<std::string> lockerMountRoots() const override;
    // The first usable candidate, made (0700, with its parents) when missing and given mode
    // 0700; chosen on the first call and kept. None when every candidate is refused.
    std::optional<std::string> path() const;
    // At launch, after the stuck volumes were unmounted: removes the empty folders below the root
    // that the mount table does not list. A non-empty one is kept, made 0500 and logged.
    void prepare() const;

    // Whether `candidate` may serve as a root for `uid`: an absolute path with no component
    // ending in ".locker", and, when something is there, a real folder (not a link) of `uid`.
    // `why` says what refused it.
    static bool acceptable(const std::string& candidate, uid_t uid, std::string& why);

private:
    std::optional<std::string> choose() const;

    Settings m_settings;
    vexo::Logger& m_logger;
    mutable std::once_flag m_chosen;
    mutable std::optional<std::string> m_path;
};

}  // namespace cofferix
