#pragma once

#include <QDir>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "lockers/creation/CreateLockerViewModel.h"
#include "lockers/list/UserLockersHandler.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace lockerstest {
class MemoryFolderItems;
}

namespace creationtest {

// The provider's folders below a home folder, with every user id it was asked for.
class RecordingCloudDirectory final : public cofferix::CloudDirectoryProvider {
public:
    explicit RecordingCloudDirectory(const QString& home)
        : cofferix::CloudDirectoryProvider(home) {}
    QUrl makeLockerDirectory(const QString& userId) override {
        asked.push_back(userId);
        return cofferix::CloudDirectoryProvider::makeLockerDirectory(userId);
    }
    std::vector<QString> asked;
};

// A reconcile that is done at once, counted.
class CountingReconciler final : public cofferix::CloudLockersListReconcilerPort {
public:
    rx::Observable<rx::Unit> reconcileObservable() override {
        ++reconciles;
        return rx::Observable<rx::Unit>::just(rx::Unit{});
    }
    int reconciles = 0;
};

// A folder on the build tree's disk (not tmpfs), removed at the end.
class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    const QString& path() const { return m_path; }
    // Makes "<home>/<relative>" with its parents.
    QString make(const QString& relative) const;

private:
    QString m_path;
};

// Lockers made with `base`, whose creation in the core is what the core's call leaves behind:
// the locker's item, found by the next fetch of `items`. Each creation is recorded in `created`;
// one that `fails` says so fails as the core's call would.
cofferix::UserLockersHandler::MakeLocker lockersCreatedInCore(
    cofferix::LockerCollaborators base, std::shared_ptr<lockerstest::MemoryFolderItems> items,
    std::vector<cofferix::LockerCreateProperties>* created,
    std::function<bool(const cofferix::LockerCreateProperties&)> fails = {});

}  // namespace creationtest
