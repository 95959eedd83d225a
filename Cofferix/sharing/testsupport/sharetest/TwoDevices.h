#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ComponentHarness.h"
#include "api/records/LockerItem.h"
#include "core/testing/RealCoreSession.h"
#include "lockers/list/UserLockersHandler.h"
#include "rx/Observable.h"

namespace lockerstest {
class ServingGate;
}

namespace cofferix {
class FolderItemsService;
class FolderItemsStorageRepository;
class KeychainService;
class MountRoot;
class PersistentStorage;
class ShareInviteService;
}  // namespace cofferix

namespace sharetest {

// One person's computer in a sharing test: an emulator account with an identity whose keys the
// test holds, its own home folder on the root disk, mount root, settings file (the person stored
// as current user), folder-items store and locker list over real mounts. Only the device in
// use() is the process's signed-in one: the API client's token, the keyring's secret key, the
// current user of the program's shared settings and the core session are its own. Main thread.
class ShareDevice {
public:
    // `folder` is this device's own folder below the case's scratch folder; `keychain` the
    // process's one holder of the unlocked key.
    ShareDevice(componenttest::ComponentHarness& harness, componenttest::Person person,
                const QString& folder, std::shared_ptr<cofferix::KeychainService> keychain);
    ~ShareDevice();
    ShareDevice(const ShareDevice&) = delete;
    ShareDevice& operator=(const ShareDevice&) = delete;

    const componenttest::Person& person() const { return m_person; }
    const QString& home() const { return m_home; }
    const std::shared_ptr<cofferix::PersistentStorage>& settings() const { return m_settings; }
    const std::shared_ptr<cofferix::FolderItemsService>& folderItemsService() const {
        return m_folderItemsService;
    }
    const std::shared_ptr<cofferix::FolderItemsStorageRepository>& folderItems() const {
        return m_folderItems;
    }
    const std::shared_ptr<cofferix::UserLockersHandler>& lockers() const { return m_lockers; }
    // The core session of use(); none while another device is in use.
    const std::shared_ptr<cofferix::CXCoreClient>& core() const { return m_core.client; }

    // Makes this the signed-in device: its token for the API client, its secret key alone in the
    // keyring, a fresh core session with its identity. Call through TwoDevices::use().
    void use();
    // Unmounts its lockers, ends its core session and takes its key out of the keyring.
    void leave();

    // A cloud locker made through the core, `files` (name, content) written through its mount
    // and synced up; its uuid.
    std::string createCloudLocker(const QString& name, const std::map<QString, QByteArray>& files);
    // The accept of the invitation service over this device's user and keyring.
    rx::Observable<rx::Unit> acceptShare(const std::string& itemId);
    // What the cloud-locker reconciler does for a locker shared with this device: opens the
    // item's value with this device's keys, makes the locker folder with its configuration,
    // lists and mounts it and syncs it down through the core. The mount path, or none.
    std::optional<QString> openSharedLocker(const std::string& itemId);
    // The item as this device's listing holds it now, with its secret members.
    std::optional<api::LockerItem> listedItem(const std::string& itemId);
    // The locker folder "<home>/Cofferix/.cloud/<user id>/<uuid>/<name>.locker".
    QString cloudLockerFolder(const std::string& uuid, const QString& name) const;

private:
    // Lists, presents and mounts the folder (made through the core when it does not exist);
    // the mount path.
    std::optional<QString> mountPresented(const QString& folder, const std::string& uuid);
    // mountPresented, then syncs it through the core, loading what comes down; the mount path.
    std::optional<QString> mountAndSync(const QString& folder, const std::string& uuid);
    void makeLockerList();

    componenttest::ComponentHarness& m_harness;
    componenttest::Person m_person;
    QString m_folder;
    QString m_home;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<cofferix::FolderItemsService> m_folderItemsService;
    std::shared_ptr<cofferix::FolderItemsStorageRepository> m_folderItems;
    std::shared_ptr<cofferix::KeychainService> m_keychain;
    std::shared_ptr<cofferix::ShareInviteService> m_invites;
    std::shared_ptr<cofferix::MountRoot> m_mountRoot;
    std::shared_ptr<lockerstest::ServingGate> m_gate;
    std::shared_ptr<cofferix::UserLockersHandler> m_lockers;
    coretest::RealCoreSession m_core;
};

// Two people and an address without an account, over the emulator, the case's private keyring,
// the real core and real FUSE: A (the harness's own account `me`), B and `third`. Teardown
// force-unmounts every locker volume below the case's folder, also after a failure.
class TwoDevices : public componenttest::ComponentHarness {
public:
    void SetUp() override;
    void TearDown() override;

    // Switches the process to `device`: the other one leaves first, so nothing of its state is
    // seen by the next.
    void use(ShareDevice& device);
    // The one in use, or none.
    ShareDevice* inUse() const { return m_inUse; }

    // Shares `itemId` of `owner` with `recipient` as the owner's signed-in device: the item's
    // private keys, opened with the owner's identity keys, sealed to the recipient's identity
    // key and signed. The account service's answer.
    cofferix::RequestResult shareLocker(const std::string& itemId, ShareDevice& owner,
                                        const ShareDevice& recipient,
                                        const std::string& lockerName);

    // The process's holder of the unlocked secret key, as the program has one.
    std::shared_ptr<cofferix::KeychainService> keychain;
    std::unique_ptr<ShareDevice> a;
    std::unique_ptr<ShareDevice> b;
    // An address without an account.
    std::string third;
    QString m_scratch;

private:
    ShareDevice* m_inUse = nullptr;
};

}  // namespace sharetest
