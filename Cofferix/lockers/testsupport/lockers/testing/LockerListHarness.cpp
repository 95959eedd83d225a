/*
 * Runs a real locker list over FUSE mounts in a scratch folder and takes it down again, even after
 * a failed test. SetUp() makes the folder, the settings with a signed-in user and the key; the
 * test then adds locker folders, stores recents, calls makeHandler() and starts the list with
 * reload(). The list and its lockers share the gate, the items and the item decryption, so what a
 * test puts there reaches both. An empty scratch marks a skipped setup, which TearDown() and
 * TwoLockersTest check before they touch the disk.
 */
#include "lockers/testing/LockerListHarness.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ItemContainerConfig.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/testing/Uuids.h"
#include "mountwatch/MountInfo.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace lockerstest {

using namespace cofferix;
namespace fs = std::filesystem;

namespace {

// A volume key and the item's value for `uuid`, as the item cache would give after decryption.
std::string itemValueFor(const std::string& uuid, const std::string& configVersion) {
    // 64 bytes: a cloud locker's file database is keyed with it.
    const std::string signingKey = QByteArray(64, 's').toBase64().toStdString();
    nlohmann::json value{{"item_id", uuid},
                         {"keys",
                          {{"container_encryption_secret_key", "ZW5j"},
                           {"container_signing_secret_key", signingKey},
                           {"volume_key", QByteArray(32, 'k').toBase64().toStdString()}}},
                         {"crypto_version", 1}};
    if (!configVersion.empty()) {
        value["config_version"] = configVersion;
    }
    return value.dump();
}

}  // namespace

void LockerListTest::SetUp() {
    // Root passes without the check of the device file; other users must be able to read and write
    // it. The skip returns with scratch still empty.
    if (::geteuid() != 0 && ::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no FUSE here";
    }
    const std::string templ = (fs::current_path() / "list.XXXXXX").string();
    // mkdtemp() writes the final name over the six X characters, so it needs a writable,
    // null-terminated buffer.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    ASSERT_TRUE(::mkdtemp(name.data()));
    scratch = name.data();
    const QString settingsFolder = QString::fromStdString(scratch) + QStringLiteral("/settings");
    QDir().mkpath(settingsFolder);
    settings = std::make_shared<PersistentStorage>(SettingsFile(settingsFolder, log.logger()),
                                                   log.logger());
    // The id matches userId, which reload() passes to the handler.
    settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(nlohmann::json{
                                                     {"id", 42},
                                                     {"email", "user42@example.com"},
                                                     {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                                                     {"created_at", "2024-01-02T03:04:05+0000"},
                                                     {"updated_at", "2024-01-02T03:04:05+0000"},
                                                     {"verified", true}}.dump()));
    recents = std::make_shared<UserRecentLockerUrlsListStorageHandler>(settings, log.logger());
    auto pair = CXIdentityCrypto::generateEd25519KeyPair();
    ASSERT_TRUE(pair.ok());
    key = std::move(pair).value().secretKey;
    watcher = std::make_shared<mountwatch::MountWatcher>();
}

void LockerListTest::TearDown() {
    if (scratch.empty()) {
        return;
    }
    if (HasFailure()) {
        for (const std::string& line : log.lines()) {
            std::cerr << "log: " << line << "\n";
        }
        for (const QString& failure : alerts->failures) {
            std::cerr << "alert: " << failure.toStdString() << "\n";
        }
    }
    // The main loop has to run for the unmounts to finish, until the listed lockers report
    // unmounted or 15 seconds pass. A timeout is ignored, since the mount table is swept next.
    if (handler) {
        for (const LockerPtr& locker : handler->userLockers()) {
            locker->unmount(true);
        }
        (void)dispatch::testing::runMainUntil(
            [&] {
                for (const LockerPtr& locker : handler->userLockers()) {
                    if (locker->state() != LockerState::unmounted) {
                        return false;
                    }
                }
                return true;
            },
            std::chrono::seconds(15));
    }
    // The slash after scratch keeps the match to paths inside this test's folder. A volume left
    // mounted would stop remove_all() from deleting the folder, so it is detached even when busy.
    for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
        if (entry.fileSystemType == "fuse.lockerfs" &&
            entry.mountPoint.starts_with(scratch + "/")) {
            ::umount2(entry.mountPoint.c_str(), MNT_FORCE | MNT_DETACH);
        }
    }
    // Queued work may still use the fixture, so it runs here, while the members exist.
    handler.reset();
    dispatch::testing::drainMainQueue();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

// The uuid goes both into the configuration on disk and into the cached item, which ties the two
// together. Entries in failingItems and configVersions must spell it the same way, as they are
// looked up by the item's id.
QUrl LockerListTest::makeLockerFolder(const QString& relative, const QString& uuid) {
    const QUrl folder =
        QUrl::fromLocalFile(QString::fromStdString(scratch) + QLatin1Char('/') + relative);
    QDir().mkpath(folder.toLocalFile() + QStringLiteral("/encrypted"));
    ConfigReaderWriter(folder).writeToDisk(ItemContainerConfig{uuid.toStdString()});
    api::LockerItem item;
    item.id = uuid.toStdString();
    item.type = "folder";
    items->m_items.push_back(item);
    return folder;
}

void LockerListTest::makeHandler(const QString& root) {
    MountRoot::Settings rootSettings;
    rootSettings.configured = QString::fromStdString(scratch) + QLatin1Char('/') + root;
    rootSettings.uid = ::getuid();
    mountRoot = std::make_shared<MountRoot>(rootSettings, log.logger());

    LockerCollaborators lockers;
    lockers.fs = LockerFsExports::shared();
    lockers.mountRoot = mountRoot;
    lockers.mountWatcher = watcher;
    lockers.folderItems = items;
    // Both maps are read at each decryption, so a test can change them after makeHandler(). An id
    // in failingItems throws before configVersions is looked at.
    lockers.decryptItem = [this](const api::LockerItem& item, const CXSecretBytes&) {
        if (const auto failing = failingItems.find(item.id); failing != failingItems.end()) {
            std::rethrow_exception(failing->second);
        }
        const auto version = configVersions.find(item.id);
        return CXSecretBytes::fromText(
            itemValueFor(item.id, version == configVersions.end() ? "3.0.0" : version->second));
    };
    lockers.keyGate = gate;
    lockers.mounterFolder = COFFERIX_TEST_MOUNTER_DIR;
    lockers.logger = &log.logger();
    lockers.syncState.makeReachabilityHandler = withoutNetworkWatch();
    lockers.removedAccessLockerIds = [s = settings] {
        std::vector<std::string> ids;
        for (const QString& id : s->get(defaultsKeys::removedAccessLockersId)) {
            ids.push_back(id.toStdString());
        }
        return ids;
    };
    // Runs before lockers is copied into makeLocker and decryptItem, so the override reaches both.
    // Changing lockerCollaborators afterwards does not affect the handler's lockers.
    if (adjustLockers) {
        adjustLockers(lockers);
    }

    lockerCollaborators = lockers;
    UserLockersHandler::Collaborators c;
    c.makeLocker = [lockers](const QUrl& url, const std::optional<QString>& uuid, LockerType type) {
        return Locker::create(url, uuid, type, lockers);
    };
    c.keyGate = gate;
    c.recentLockers = recents;
    c.settings = settings;
    c.folderItems = items;
    c.decryptItem = lockers.decryptItem;
    c.track = [this](const TrackableEvent& event) { events.push_back(event); };
    c.alerts = alerts;
    c.defaultLockerURL = [this] { return defaultLocker; };
    // After a removal, defaultLockerURL gives nothing until the test sets defaultLocker again.
    c.removeDefaultLockerURL = [this] {
        ++defaultRemovals;
        defaultLocker.reset();
    };
    c.firstLockers = firstLockers;
    c.cloudLockersOnDisk = [cloud = std::make_shared<CloudDirectoryProvider>(
                                QString::fromStdString(scratch))](const QString& user) {
        return CurrentLockersListInCloudDirProvider(*cloud).lockers(user);
    };
    c.cloudSync = syncStarts;
    c.isNetworkReachable = [this] { return networkUp; };
    c.deleteFolder = [](const QUrl& folder) { QDir(folder.toLocalFile()).removeRecursively(); };
    c.fs = LockerFsExports::shared();
    c.mountRoot = [r = mountRoot] { return r->path(); };
    c.mountTable = &mountwatch::MountInfo::readOwn;
    c.logger = &log.logger();
    // At 50 ms, many retries fit within the 20 second default bound of waitFor().
    c.retryDelay = std::chrono::milliseconds(50);
    if (adjust) {
        adjust(c);
    }
    handler = UserLockersHandler::create(std::move(c));
}

// Encrypts with the same key that storedRecents() decrypts with and reload() hands over.
void LockerListTest::storeRecents(const std::vector<QUrl>& urls) {
    recents->encrypt(key, QList<QUrl>(urls.begin(), urls.end()), [] {});
}

std::vector<QUrl> LockerListTest::storedRecents() const {
    const QList<QUrl> urls = recents->decrypt(key);
    return {urls.begin(), urls.end()};
}

// Runs the main loop while it waits, because a sleeping test would hold up the work queued there.
// A false result means the bound passed first.
bool LockerListTest::waitFor(const LockerPtr& locker, LockerState state,
                             std::chrono::milliseconds bound) {
    return dispatch::testing::runMainUntil([&] { return locker->state() == state; }, bound);
}

std::vector<QString> LockerListTest::listedNames() const {
    std::vector<QString> names;
    for (const LockerPtr& locker : handler->userLockers()) {
        names.push_back(locker->containerURL().fileName());
    }
    return names;
}

// Reads the mount table rather than the lockers' states, so it also shows a volume that its locker
// no longer reports as mounted.
std::vector<std::string> LockerListTest::volumesBelowScratch() const {
    std::vector<std::string> points;
    for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
        if (entry.fileSystemType == "fuse.lockerfs" &&
            entry.mountPoint.starts_with(scratch + "/")) {
            points.push_back(entry.mountPoint);
        }
    }
    return points;
}

void TwoLockersTest::SetUp() {
    LockerListTest::SetUp();
    // A skip in the base SetUp() only returns from that function. With scratch empty, the first
    // folder would be "/a.locker" at the root of the file system.
    if (scratch.empty()) {
        return;
    }
    a = makeLockerFolder(QStringLiteral("a.locker"), kUuidA);
    b = makeLockerFolder(QStringLiteral("b.locker"), kUuidB);
    storeRecents({a, b});
}

// A failed check returns from this method only, and lockerA and lockerB stay null if the list does
// not hold two entries. Only the first locker is waited for; the drain then runs what its mounting
// queued.
void TwoLockersTest::unlockWithAPresented() {
    makeHandler();
    gate->unlock(key);
    reload();
    ASSERT_EQ(handler->userLockers().size(), 2u);
    lockerA = handler->userLockers().at(0);
    lockerB = handler->userLockers().at(1);
    ASSERT_TRUE(waitFor(lockerA, LockerState::mounted));
    dispatch::testing::drainMainQueue();
}

}  // namespace lockerstest
