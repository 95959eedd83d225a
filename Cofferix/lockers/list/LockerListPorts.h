#pragma once

#include <memory>

#include "shell/LockersPort.h"
#include "shell/inactivity/SyncActivity.h"
#include "shell/opening/LockerOpeningPort.h"

namespace cofferix {

class UserLockersHandler;

// The shell's view of the user's lockers over the locker list. Stored before the list exists,
// it answers as no lockers until attach(). GUI thread.
class LockerListLockersPort final : public LockersPort {
public:
    void attach(std::weak_ptr<UserLockersHandler> handler) { m_handler = std::move(handler); }

    QList<LockerStatus> userLockers() const override;
    std::optional<PresentedLocker> presentedLocker() const override;
    void unmountLockers() override;
    void clearPresentedLocker() override;

private:
    std::weak_ptr<UserLockersHandler> m_handler;
};

// Whether any of the user's lockers syncs, and when the last one stopped, from the locker list.
// Stored before the list exists: nothing syncs until attach().
class LockerListSyncActivity final : public SyncActivity {
    Q_OBJECT
public:
    using SyncActivity::SyncActivity;
    void attach(const std::shared_ptr<UserLockersHandler>& handler);
    bool anySyncing() const override;

private:
    std::weak_ptr<UserLockersHandler> m_handler;
};

// Opening a locker from outside (a folder or file handed to the application) through the list.
class LockerListOpening final : public LockerOpeningPort {
public:
    explicit LockerListOpening(std::weak_ptr<UserLockersHandler> handler)
        : m_handler(std::move(handler)) {}

    void mountLockerAndMarkItAsPresented(const QUrl& locker, LockerType type, int retryCount,
                                         std::function<void()> onMounted) override;
    // The conversion's copier belongs to the file actions; none here.
    std::shared_ptr<LockerFilesCopying> makeConversionCopier(const QUrl&, const QList<QUrl>&,
                                                             LockerCopyCompletion) override {
        return nullptr;
    }

private:
    std::weak_ptr<UserLockersHandler> m_handler;
};

}  // namespace cofferix
