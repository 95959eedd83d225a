#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "lockers/records/LockerType.h"
#include "lockers/testing/LockerListHarness.h"

namespace cofferix {
class RealmHelper;
}

namespace browsertest {

// Real lockers for the browser's tests, made and mounted through the user's locker list over
// libcryptfs.so and the build's Mounter, in a scratch folder on the root disk (user attributes
// work there). A cloud locker lies in the user's cloud folder and opens its real file database
// as the runtime locker does at its mount. Every locker mount below the scratch folder is
// detached at the end, also after a failure. Skips where FUSE is missing.
class MountedLockers : public lockerstest::LockerListTest {
protected:
    // Makes "a.locker" (and "b.locker" for two) of the type and unlocks: "a" is presented, and
    // each is mounted once this returns without a fatal failure. The list keeps a locker that is
    // not presented mounted for its soft-unmount pass only (15 s), which a case must not outlast.
    // `root` names the mount root below the scratch folder.
    void mountLockers(int count, cofferix::LockerType type = cofferix::LockerType::local,
                      const QString& root = QStringLiteral("Volumes"));

    // The plain view of the mounted locker `index`, and its folder of cipher files on disk.
    std::filesystem::path mountPoint(std::size_t index) const;
    std::filesystem::path lockerFolder(std::size_t index) const;
    // The file database of the mounted cloud locker `index`; none for a local one.
    std::shared_ptr<cofferix::RealmHelper> fileRecords(std::size_t index) const;
    // A folder of the scratch folder outside every locker.
    std::filesystem::path plainFolder(const std::string& name) const;

    std::vector<LockerPtr> mounted;
};

}  // namespace browsertest
