#include "browser/testing/MountedLockers.h"

#include <QFile>

#include "lockers/testing/Uuids.h"

namespace browsertest {

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QUrl& url) {
    return fs::path(QFile::encodeName(url.toLocalFile()).toStdString());
}

}  // namespace

void MountedLockers::mountLockers(int count) {
    ASSERT_FALSE(scratch.empty()) << "no FUSE here";
    ASSERT_TRUE(count == 1 || count == 2);
    std::vector<QUrl> folders = {makeLockerFolder(QStringLiteral("a.locker"), lockerstest::kUuidA)};
    if (count == 2) {
        folders.push_back(makeLockerFolder(QStringLiteral("b.locker"), lockerstest::kUuidB));
    }
    storeRecents(folders);
    makeHandler();
    gate->unlock(key);
    reload();
    ASSERT_EQ(handler->userLockers().size(), folders.size());
    mounted = handler->userLockers();
    // The list mounts the presented locker; the second is mounted beside it.
    ASSERT_TRUE(waitFor(mounted.front(), cofferix::LockerState::mounted));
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

fs::path MountedLockers::plainFolder(const std::string& name) const {
    const fs::path folder = fs::path(scratch) / name;
    fs::create_directories(folder);
    return folder;
}

}  // namespace browsertest
