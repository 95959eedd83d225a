/*
 * Creates one or two locker folders, unlocks the user's list over them and waits until each locker
 * is mounted. The lockers are then kept in `mounted`, which the accessors taking an index read. So
 * mountLockers has to succeed first: vector::at throws for an index that is not there. plainFolder
 * needs just the scratch folder.
 */
#include "browser/testing/MountedLockers.h"

#include <QFile>

#include "lockers/testing/Uuids.h"
#include "storage/user/RealmHelper.h"

namespace browsertest {

namespace fs = std::filesystem;

namespace {

// encodeName gives the path in the file system's own byte encoding, so names outside ASCII survive
// the conversion.
fs::path pathOf(const QUrl& url) {
    return fs::path(QFile::encodeName(url.toLocalFile()).toStdString());
}

}  // namespace

void MountedLockers::mountLockers(int count, cofferix::LockerType type, const QString& root) {
    // A failed ASSERT returns from this function only; the calling case goes on unless it checks
    // for a fatal failure.
    ASSERT_FALSE(scratch.empty()) << "no FUSE here";
    ASSERT_TRUE(count == 1 || count == 2);
    // A cloud locker's folder is "<cloud folder>/<user>/<uuid>/<name>.locker".
    const auto folderOf = [&](const char* name, const QString& uuid) {
        return type == cofferix::LockerType::cloud ? QStringLiteral("Cofferix/.cloud/") + userId +
                                                         '/' + uuid + '/' + QLatin1String(name)
                                                   : QLatin1String(name);
    };
    std::vector<QUrl> folders = {
        makeLockerFolder(folderOf("a.locker", lockerstest::kUuidA), lockerstest::kUuidA)};
    if (count == 2) {
        folders.push_back(
            makeLockerFolder(folderOf("b.locker", lockerstest::kUuidB), lockerstest::kUuidB));
    }
    // The earlier hook is copied into `given` before it is replaced; calling adjustLockers from
    // inside the lambda would recurse without end. It runs last, so a case can still override
    // openFileDatabase.
    adjustLockers = [this, given = adjustLockers](cofferix::LockerCollaborators& lockers) {
        lockers.openFileDatabase = [this](const QUrl& folder, const CXSecretBytes& signingKey) {
            return cofferix::RealmHelper::open(pathOf(folder), signingKey, log.logger());
        };
        if (given) {
            given(lockers);
        }
    };
    // The list finds cloud lockers in the user's cloud folder, whatever the stored locations.
    storeRecents(type == cofferix::LockerType::cloud ? std::vector<QUrl>{} : folders);
    makeHandler(root);
    gate->unlock(key);
    reload();
    // With one or two folders, equal sizes also guarantee that front() below has an element.
    ASSERT_EQ(handler->userLockers().size(), folders.size());
    mounted = handler->userLockers();
    // The list mounts the presented locker; the second is mounted beside it.
    ASSERT_TRUE(waitFor(mounted.front(), cofferix::LockerState::mounted));
    // Starts at 1 because the list mounts locker 0. The callbacks are empty, so a failed mount
    // shows up as a failed wait below.
    for (std::size_t i = 1; i < mounted.size(); ++i) {
        mounted[i]->prepareAndMount(key, [] {}, [](const rx::Error&) {});
    }
    for (const LockerPtr& locker : mounted) {
        ASSERT_TRUE(waitFor(locker, cofferix::LockerState::mounted))
            << locker->containerURL().toString().toStdString();
    }
}

fs::path MountedLockers::mountPoint(std::size_t index) const {
    return pathOf(mounted.at(index)->mountedURL());
}

fs::path MountedLockers::lockerFolder(std::size_t index) const {
    return pathOf(mounted.at(index)->containerURL());
}

std::shared_ptr<cofferix::RealmHelper> MountedLockers::fileRecords(std::size_t index) const {
    return mounted.at(index)->objectStoreHelper();
}

fs::path MountedLockers::plainFolder(const std::string& name) const {
    const fs::path folder = fs::path(scratch) / name;
    // Accepts a folder that already exists, so the same name can be asked for twice.
    fs::create_directories(folder);
    return folder;
}

}  // namespace browsertest
