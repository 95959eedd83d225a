/*
 * Simulates two signed-in devices in one process, each with its own folder, settings, items and
 * lockers but sharing one keychain, one harness session and the program's shared settings.
 * TwoDevices::use() therefore lets one device be in use at a time: the old one leaves, unmounting
 * its lockers and closing its core, before the new one signs in and opens its own. Creating,
 * listing, accepting and opening lockers all act for the signed-in account, so the device must be
 * in use first. shareLocker() builds a grant by hand from the owner's keys, so the fixture can
 * share without the share service.
 */
#include "sharetest/TwoDevices.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "VexoLogger/Logger.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "api/records/JsonWriter.h"
#include "core/CXCoreSessionServices.h"
#include "core/CXCoreSyncService.h"
#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/KeychainService.h"
#include "items/ItemDecryptionHandler.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ItemContainerConfig.h"
#include "lockers/runtime/LockerFsCalls.h"
#include "lockers/runtime/MountRoot.h"
#include "lockers/testing/ListDoubles.h"
#include "lockers/testing/RuntimeHarness.h"
#include "lockers/testing/ServingGate.h"
#include "mountwatch/MountInfo.h"
#include "mountwatch/MountWatcher.h"
#include "sharetest/StoredUser.h"
#include "sharing/records/ShareItemModel.h"
#include "sharing/services/ShareCommonPayload.h"
#include "sharing/services/ShareInviteService.h"
#include "storage/records/CloudFileModel.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "storage/user/UserRecentLockerUrlsListStorageHandler.h"

namespace sharetest {

using namespace cofferix;
using componenttest::await;

namespace {

// The sync calls block the thread they are subscribed on, which must not be the main thread
// that serves the mounts' callbacks.
dispatch::SerialQueue& deviceSyncQueue() {
    // Never deleted, so the queue's destructor does not run while the process exits.
    static auto* const queue = new dispatch::SerialQueue("sharetest.sync");
    return *queue;
}

// Force-unmounts every locker volume below `folder`.
void detachVolumesBelow(const std::string& folder) {
    for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
        // The slash keeps sibling folders out: for /x/A it matches /x/A/Volumes/Photos but not
        // /x/AB/Photos. The type check leaves other file systems below the folder mounted.
        if (entry.fileSystemType == "fuse.lockerfs" && entry.mountPoint.starts_with(folder + "/")) {
            ::umount2(entry.mountPoint.c_str(), MNT_FORCE | MNT_DETACH);
        }
    }
}

// Sealed to the recipient's identity key and signed as the account service checks a grant: the
// item key's signature and the sharer's over the sealed box's Base64 text.
struct SealedKey {
    std::string sealed;
    std::string itemSignature;
    std::string sharerSignature;
};

// `key` is what gets sealed and `itemSecretKey` is what signs. They are the same when the item key
// itself is granted and differ when the item's secret key is. Both signatures cover the same
// sealed bytes, so sealing again would make them useless.
SealedKey sealFor(const CryptoToolbox& toolbox, const CXSecretBytes& key,
                  std::span<const std::uint8_t> recipientKey, const CXSecretBytes& itemSecretKey,
                  const CXSecretBytes& sharerSecretKey) {
    const auto sealed = toolbox.sealToSigningKey(recipientKey, key.bytes());
    return {toolbox.encodeBase64(sealed),
            toolbox.encodeBase64(toolbox.signBase64OfMessage(sealed, itemSecretKey)),
            toolbox.encodeBase64(toolbox.signBase64OfMessage(sealed, sharerSecretKey))};
}

}  // namespace

ShareDevice::ShareDevice(componenttest::ComponentHarness& harness, componenttest::Person person,
                         const QString& folder, std::shared_ptr<KeychainService> keychain)
    : m_harness(harness),
      m_person(std::move(person)),
      m_folder(folder),
      m_home(folder + QStringLiteral("/home")),
      m_keychain(std::move(keychain)),
      m_gate(std::make_shared<lockerstest::ServingGate>()) {
    QDir().mkpath(m_home);
    QDir().mkpath(folder + QStringLiteral("/settings"));
    // These settings belong to the device alone. The user's records are written before the
    // services over them are built, and use() later writes the same records to the shared settings
    // as well.
    m_settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder + QStringLiteral("/settings"), vexo::appLogger()), vexo::appLogger());
    storeUser(*m_settings, m_person.account.userId, m_person.email, m_person.uuid, m_person.keyId,
              harness.m_toolbox->encodeBase64(m_person.keys.publicKey));
    m_folderItemsService = std::make_shared<FolderItemsService>(
        std::make_shared<ItemsApiComponent>(harness.m_service), m_settings);
    m_folderItems = FolderItemsStorageRepository::create(m_folderItemsService, vexo::appLogger());
    m_invites = std::make_shared<ShareInviteService>(
        std::make_shared<ShareApiComponent>(harness.m_service),
        std::make_shared<ShareCommonPayload>(m_settings, m_keychain, harness.m_toolbox));
    MountRoot::Settings root;
    root.configured = folder + QStringLiteral("/Volumes");
    root.uid = ::getuid();
    m_mountRoot = std::make_shared<MountRoot>(root, vexo::appLogger());
    makeLockerList();
}

// leave() needs the locker list to unmount, so it runs before the list is dropped. Draining the
// main queue lets callbacks already queued run while the other members still exist. Volumes that
// did not unmount in time are detached last.
ShareDevice::~ShareDevice() {
    leave();
    m_lockers.reset();
    dispatch::testing::drainMainQueue();
    detachVolumesBelow(m_folder.toStdString());
}

void ShareDevice::makeLockerList() {
    // The lambda below holds the handler by shared pointer, as its copies in the lockers and in
    // the list outlive this function.
    const auto decryption =
        std::make_shared<ItemDecryptionHandler>(*m_settings, *m_folderItems, vexo::appLogger());
    const auto decryptItem = [decryption](const api::LockerItem& item, const CXSecretBytes& key) {
        return decryption->decryptItem(item, key);
    };
    LockerCollaborators lockers;
    lockers.fs = LockerFsExports::shared();
    lockers.mountRoot = m_mountRoot;
    lockers.mountWatcher = std::make_shared<mountwatch::MountWatcher>();
    lockers.folderItems = m_folderItems;
    lockers.decryptItem = decryptItem;
    // The lockers and the list get the same gate, so use() unlocks and leave() locks both at once.
    lockers.keyGate = m_gate;
    lockers.mounterFolder = COFFERIX_TEST_MOUNTER_DIR;
    lockers.logger = &vexo::appLogger();
    lockers.syncState.makeReachabilityHandler = lockerstest::withoutNetworkWatch();
    // The core of the device in use at the time of the call.
    lockers.createLocker = [this](LockerCreateProperties properties) {
        return CXCoreCreateLockerService(m_core.client).createLocker(std::move(properties));
    };

    UserLockersHandler::Collaborators c;
    c.makeLocker = [lockers](const QUrl& url, const std::optional<QString>& uuid, LockerType type) {
        return Locker::create(url, uuid, type, lockers);
    };
    c.keyGate = m_gate;
    c.recentLockers =
        std::make_shared<UserRecentLockerUrlsListStorageHandler>(m_settings, vexo::appLogger());
    c.settings = m_settings;
    c.folderItems = m_folderItems;
    c.decryptItem = decryptItem;
    c.track = [](const TrackableEvent&) {};
    c.alerts = std::make_shared<lockerstest::RecordingAlerts>();
    c.defaultLockerURL = [] { return std::optional<QUrl>(); };
    c.removeDefaultLockerURL = [] {};
    c.firstLockers = std::make_shared<lockerstest::CountingFirstLockers>();
    // The list is never reloaded here: openSharedLocker lists what the reconciler would.
    c.cloudLockersOnDisk = [](const QString&) { return std::vector<LockerInfo>(); };
    c.cloudSync = std::make_shared<lockerstest::CountingSyncStarts>();
    c.isNetworkReachable = [] { return true; };
    c.deleteFolder = [](const QUrl& folder) { QDir(folder.toLocalFile()).removeRecursively(); };
    c.fs = LockerFsExports::shared();
    c.mountRoot = [root = m_mountRoot] { return root->path(); };
    c.mountTable = &mountwatch::MountInfo::readOwn;
    c.logger = &vexo::appLogger();
    m_lockers = UserLockersHandler::create(std::move(c));
}

// Signs the harness in, writes the user to the shared settings, puts the key in the keychain,
// opens the gate and gives a new core session the identity. The previous device must have left
// before, since everything but the gate and the settings in m_settings is common to both. A failed
// ASSERT ends just this function and marks the test as failed.
void ShareDevice::use() {
    m_harness.signIn(m_person);
    storeUser(*PersistentStorage::shared(), m_person.account.userId, m_person.email, m_person.uuid,
              m_person.keyId, m_harness.m_toolbox->encodeBase64(m_person.keys.publicKey));
    // The keychain is shared between the devices, so a key left there is cleared before this
    // device's own is saved.
    m_keychain->removeSecretKey();
    m_keychain->saveSecretKey(m_person.keys.secretKey);
    m_gate->unlock(m_person.keys.secretKey);
    m_core = coretest::RealCoreSession::open();
    ASSERT_TRUE(m_core.client) << "no core session";
    const auto added = await(m_core.client->addIdentity(AddIdentityParams{
        QString::fromStdString(m_person.uuid), QString::fromStdString(m_person.keyId),
        m_person.keys.publicKey, m_person.keys.secretKey}));
    ASSERT_TRUE(added.completed) << "the core refused the identity";
}

// Undoes use() in an order that matters: the lockers unmount while the gate is open and the core
// session still exists, and only then are the gate, the user's records, the core and the key taken
// away. It also runs from the destructor, so it has to cope with a device that was never used or
// has already left.
void ShareDevice::leave() {
    if (m_lockers) {
        // unmount() only starts the work. The loop below keeps the main queue running until every
        // locker reports unmounted, for at most 15 seconds. Its result is ignored because the
        // destructor detaches what remains.
        for (const auto& locker : m_lockers->userLockers()) {
            locker->unmount(true);
        }
        (void)dispatch::testing::runMainUntil(
            [&] {
                for (const auto& locker : m_lockers->userLockers()) {
                    if (locker->state() != LockerState::unmounted) {
                        return false;
                    }
                }
                return true;
            },
            std::chrono::seconds(15));
    }
    m_gate->lock();
    PersistentStorage::shared()->set(defaultsKeys::currentUserData, std::nullopt);
    PersistentStorage::shared()->set(defaultsKeys::currentUserIdentityData, std::nullopt);
    if (m_core.core) {
        m_core.close();
        // Emptied so that a second leave() finds no core and does not close it again.
        m_core = {};
    }
    // The key is removed only if it is this device's own. When a device is destroyed while the
    // other one is in use, the other's key stays in the keychain.
    if (m_keychain->secretKey() &&
        m_keychain->secretKey()->bytes().size() == m_person.keys.secretKey.bytes().size() &&
        std::ranges::equal(m_keychain->secretKey()->bytes(), m_person.keys.secretKey.bytes())) {
        m_keychain->removeSecretKey();
    }
}

// Only builds the path and creates nothing. User 42 with item id `u1` and the name Photos gives
// <home>/Cofferix/.cloud/42/u1/Photos.locker, so lockers of the same name stay apart by their ids.
QString ShareDevice::cloudLockerFolder(const std::string& uuid, const QString& name) const {
    return m_home + QStringLiteral("/Cofferix/.cloud/") + QString::number(m_person.account.userId) +
           QLatin1Char('/') + QString::fromStdString(uuid) + QLatin1Char('/') + name +
           QStringLiteral(".locker");
}

// Mounts the locker, makes it the presented one and returns where it is mounted. The callback
// comes through the main loop, which therefore runs here for up to 60 seconds. A timeout is
// recorded as a failure and gives none, so callers need only pass that on.
std::optional<QString> ShareDevice::mountPresented(const QString& folder, const std::string& uuid) {
    bool mounted = false;
    m_lockers->mountLockerAndMarkItAsPresented(QUrl::fromLocalFile(folder),
                                               QString::fromStdString(uuid), LockerType::cloud, 0,
                                               [&](Locker&) { mounted = true; });
    if (!dispatch::testing::runMainUntil([&] { return mounted; }, std::chrono::seconds(60))) {
        ADD_FAILURE() << "the locker of " << folder.toStdString() << " did not mount";
        return std::nullopt;
    }
    return m_lockers->currentlyPresentedLocker()->mountedPath();
}

// Mounts the locker and syncs it once, then a second time if files came down, so that their
// contents are on disk when the path is returned. For a new locker the first sync sends up what
// was written, and nothing needs pinning.
std::optional<QString> ShareDevice::mountAndSync(const QString& folder, const std::string& uuid) {
    const std::optional<QString> mounted = mountPresented(folder, uuid);
    if (!mounted) {
        return std::nullopt;
    }
    const QString& path = *mounted;
    CXCoreSyncService sync(m_core.client);
    // One sync, subscribed on the sync queue while the main thread keeps serving the mount. It
    // counts as good only with exactly one result that is completed and carries no error; anything
    // else is recorded and gives none.
    const auto once = [&]() -> std::optional<CXCoreSyncResult> {
        const auto synced = await(sync.syncNoLoad(QString::fromStdString(uuid), path, nullptr)
                                      .subscribeOn(rx::SerialScheduler(deviceSyncQueue())));
        if (synced.values.size() != 1 || !synced.values[0].syncCompleted ||
            synced.values[0].error) {
            ADD_FAILURE() << "the sync of " << uuid << " failed: "
                          << (synced.values.size() == 1 && synced.values[0].error
                                  ? synced.values[0].error->what()
                                  : "no result");
            return std::nullopt;
        }
        return synced.values[0];
    };
    const std::optional<CXCoreSyncResult> first = once();
    if (!first) {
        return std::nullopt;
    }
    // What came down is offloaded: pinned, the next sync loads the contents.
    std::vector<CloudFileModel> pinned;
    // Pins name a file by its id and by its bare name, so the folder part of the path is cut off.
    for (const CXCoreSyncFileResult& file : first->downloadedFiles()) {
        pinned.push_back({file.fileId, QFileInfo(file.path).fileName(), std::nullopt, 0,
                          QString::fromStdString(uuid)});
    }
    if (!pinned.empty()) {
        // The second sync runs only when the pins were stored, since without them it would leave
        // the files offloaded.
        if (!await(sync.setPinStates(QString::fromStdString(uuid), path, pinned, {})).completed ||
            !once()) {
            ADD_FAILURE() << "the files of " << uuid << " did not load";
            return std::nullopt;
        }
    }
    return path;
}

// Makes the locker under a new id, writes the files through the mount and syncs them up. The id is
// returned even when a step failed, so callers have to check the test's failures before relying on
// it.
std::string ShareDevice::createCloudLocker(const QString& name,
                                           const std::map<QString, QByteArray>& files) {
    const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const QString folder = cloudLockerFolder(uuid, name);
    // Creates only the parent folder. The .locker folder itself must still be absent, as the
    // comment below explains.
    QDir().mkpath(QFileInfo(folder).path());
    // Made through the core as its folder does not exist yet.
    const std::optional<QString> path = mountPresented(folder, uuid);
    if (!path) {
        return uuid;
    }
    for (const auto& [file, content] : files) {
        QFile out(*path + QLatin1Char('/') + file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(content);
    }
    // The files were written to the mounted volume, and this sync is what brings them to the
    // account so another device can get them.
    mountAndSync(folder, uuid);
    return uuid;
}

rx::Observable<rx::Unit> ShareDevice::acceptShare(const std::string& itemId) {
    return m_invites->accept(itemId);
}

// Asks the service afresh and not the stored list. It gives none unless exactly one item came, and
// records no failure, leaving it to the caller to judge whether a missing item is an error.
std::optional<api::LockerItem> ShareDevice::listedItem(const std::string& itemId) {
    const auto fetched = await(m_folderItemsService->fetchItem(true, nullptr, itemId));
    if (fetched.values.size() != 1) {
        return std::nullopt;
    }
    return fetched.values[0];
}

// Does by hand what is needed to open an item another user shared: fetches the items, opens this
// one with the device's secret key to learn its name, lays out a locker folder for it and mounts
// and syncs that. The share has to be accepted before. Each failed step is recorded and gives
// none.
std::optional<QString> ShareDevice::openSharedLocker(const std::string& itemId) {
    bool fetched = false;
    // The callback is sent to the main queue, so the main loop must run for it. It ignores the
    // result, and whether the item arrived is settled by the lookup below.
    m_folderItems->fetchAndSaveToStorage(false, &dispatch::main(),
                                         [&](const FolderItemsResult&) { fetched = true; });
    if (!dispatch::testing::runMainUntil([&] { return fetched; })) {
        ADD_FAILURE() << "the items did not come";
        return std::nullopt;
    }
    const std::optional<api::LockerItem> item = m_folderItems->item(itemId);
    if (!item) {
        ADD_FAILURE() << "no item " << itemId << " shared with " << m_person.email;
        return std::nullopt;
    }
    nlohmann::json value;
    try {
        // The keys have to fit for this to work: a grant sealed to someone else throws here and is
        // reported as a failure. The handler is a temporary, needed for this one call.
        const CXSecretBytes opened =
            ItemDecryptionHandler(*m_settings, *m_folderItems, vexo::appLogger())
                .decryptItem(*item, m_person.keys.secretKey);
        value = nlohmann::json::parse(opened.text());
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the item's value does not open with this device's keys: " << error.what();
        return std::nullopt;
    }
    // The opened value is JSON, and a value without a name gives a folder called Shared.locker.
    const QString name = QString::fromStdString(value.value("name", std::string("Shared")));
    const QString folder = cloudLockerFolder(itemId, name);
    // Unlike in createCloudLocker(), the folder and its config exist before the mount. The config
    // ties the folder to the shared item's id, so the locker is opened as that item and not
    // created as a new one.
    QDir().mkpath(folder + QStringLiteral("/encrypted"));
    ConfigReaderWriter(QUrl::fromLocalFile(folder)).writeToDisk(ItemContainerConfig{itemId});
    return mountAndSync(folder, itemId);
}

void TwoDevices::SetUp() {
    // Has to come before the base SetUp, as the folder must be set before the shared settings are
    // first used.
    useOwnSettingsFolder();
    ComponentHarness::SetUp();
    // Root passes without the check. The skip returns from this function alone, so a derived SetUp
    // must look at IsSkipped() before it goes on.
    if (::geteuid() != 0 && ::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no FUSE here";
    }
    // On the build tree's disk: the mounts' files need user extended attributes.
    const std::string templ = (std::filesystem::current_path() / "devices.XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer that ends
    // with a zero.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    ASSERT_TRUE(::mkdtemp(name.data()));
    m_scratch = QString::fromLocal8Bit(name.data());
    keychain = KeychainService::create(vexo::appLogger());
    // Both devices get the same keychain object, as two users of one machine's program would,
    // which is why use() and leave() swap the key.
    a = std::make_unique<ShareDevice>(*this, me, m_scratch + QStringLiteral("/A"), keychain);
    b = std::make_unique<ShareDevice>(*this, newPerson(), m_scratch + QStringLiteral("/B"),
                                      keychain);
    // A new id for each test makes it an address that no earlier test can have registered or
    // invited.
    third = "nobody-" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "@example.com";
}

// Runs after a skipped SetUp too, when the devices and keychain are null and the scratch folder is
// unnamed, hence the checks. The devices go first, as their destructors still use the keychain and
// their folders.
void TwoDevices::TearDown() {
    m_inUse = nullptr;
    a.reset();
    b.reset();
    if (keychain) {
        keychain->removeSecretKey();
    }
    if (!m_scratch.isEmpty()) {
        // Volumes must be gone before the folder is removed, or the removal would walk into a
        // mounted locker and delete its files.
        detachVolumesBelow(m_scratch.toStdString());
        std::error_code ignored;
        std::filesystem::remove_all(m_scratch.toStdString(), ignored);
    }
    apitest::emulatorCall("DELETE",
                          "/_emulator/faults?user_id=" + QString::number(m_account.userId));
    dispatch::testing::drainMainQueue();
}

// Using the device already in use does nothing, so helpers can call this freely without losing
// mounts. Otherwise the old device leaves completely before the new one enters, because both write
// to the same keychain, shared settings and session.
void TwoDevices::use(ShareDevice& device) {
    if (m_inUse == &device) {
        return;
    }
    if (m_inUse) {
        m_inUse->leave();
    }
    // Set before the device signs in, so if that fails halfway the next switch still makes it
    // leave.
    m_inUse = &device;
    device.use();
}

// Switches to the owner and shares one item with the recipient, who needs only a person record and
// does not become the device in use. The item must be listed for the owner; otherwise a failure is
// recorded and itemNotFound is returned. The caller tells success from failure by which
// alternative the result holds.
RequestResult TwoDevices::shareLocker(const std::string& itemId, ShareDevice& owner,
                                      const ShareDevice& recipient, const std::string& lockerName) {
    use(owner);
    const std::optional<api::LockerItem> item = owner.listedItem(itemId);
    if (!item) {
        ADD_FAILURE() << "the owner does not list " << itemId;
        return RequestResult(CommonError::itemNotFound());
    }
    const componenttest::Person& from = owner.person();
    const componenttest::Person& to = recipient.person();
    const CryptoToolbox& toolbox = *m_toolbox;
    // The item key arrives sealed to the owner, so the owner's key pair opens it. Only then can it
    // be sealed again to the recipient's public key.
    const CXSecretBytes itemKey = toolbox.openSealedBoxWithSigningKeys(
        item->itemKey.encryptedItemPrivateKey, from.keys.secretKey, from.keys.publicKey);
    // The item key plays two parts here: it is the content being sealed and also the key that
    // makes the item signature.
    const SealedKey sealed =
        sealFor(toolbox, itemKey, to.keys.publicKey, itemKey, from.keys.secretKey);
    api::ShareWithUserModel grant;
    grant.email = to.email;
    grant.identityKeyId = to.keyId;
    grant.encryptedItemPrivateKey = sealed.sealed;
    grant.itemSignature = sealed.itemSignature;
    grant.sharerSignature = sealed.sharerSignature;
    grant.dekInfo = item->dekInfo;
    grant.version = item->version;
    // Not every item has a second, secret key. If there is one, it gets its own sealed box, signed
    // by the item key and the sharer like the first; without it the four secret fields stay unset.
    if (item->itemKey.encryptedSecretPrivateKey) {
        const CXSecretBytes secretKey = toolbox.openSealedBoxWithSigningKeys(
            *item->itemKey.encryptedSecretPrivateKey, from.keys.secretKey, from.keys.publicKey);
        const SealedKey secret =
            sealFor(toolbox, secretKey, to.keys.publicKey, itemKey, from.keys.secretKey);
        grant.encryptedSecretPrivateKey = secret.sealed;
        grant.itemSecretSignature = secret.itemSignature;
        grant.secretSharerSignature = secret.sharerSignature;
        // The secret key also signs its own sealed box. SealedKey keeps that box as Base64 text
        // while the signing call takes bytes, so it is decoded first; the signature then covers
        // the same text as the other two.
        grant.secretSignature = toolbox.encodeBase64(toolbox.signBase64OfMessage(
            toolbox.decodeOrThrow(secret.sealed, CXBase64Variant::standard), secretKey));
    }
    const api::ShareItemModel model{
        itemId,     from.keyId,         from.email,
        lockerName, std::vector{grant}, std::vector<api::ShareWithPendingUserModel>{}};
    // The request goes out in the session of the owner, who was put in use at the top. The list of
    // pending users in the model is empty, as this helper shares with existing accounts only.
    return run(std::make_shared<ApiRequestBuilderShareItem>(api::writeValue(model)));
}

}  // namespace sharetest
