#pragma once

#include <string>

#include "shell/LockersPort.h"

namespace cofferix::testing {

// One mounted locker as the locker list reports it; will-terminate must not need the list's own
// unmount.
class MountedLocker final : public LockersPort {
public:
    explicit MountedLocker(std::string mountPoint,
                           std::optional<LockerStatus::Sync> sync = std::nullopt)
        : m_mountPoint(std::move(mountPoint)), m_sync(sync) {}
    QList<LockerStatus> userLockers() const override {
        return {{LockerStatus::Mount::mounted, m_sync, QString::fromStdString(m_mountPoint)}};
    }
    std::optional<PresentedLocker> presentedLocker() const override { return std::nullopt; }
    void unmountLockers() override { ++unmountCalls; }

    int unmountCalls = 0;

private:
    std::string m_mountPoint;
    std::optional<LockerStatus::Sync> m_sync;
};

}  // namespace cofferix::testing
