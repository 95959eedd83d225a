#pragma once

#include <QTemporaryDir>
#include <QUrl>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/CommonError.h"
#include "lockers/ports/FuseFailurePresenting.h"
#include "lockers/runtime/Locker.h"
#include "lockers/runtime/MountRoot.h"
#include "lockers/testing/ServingGate.h"
#include "mountwatch/MountWatcher.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace lockerstest {

// A network watch without a monitor for the lockers' sync state handlers: the machine's routes
// never show these lockers offline.
std::function<std::unique_ptr<cofferix::net::ReachabilityHandler>()> withoutNetworkWatch();

// File-system calls that the test answers: each mount blocks until finish() gives its code.
class ScriptedFsCalls final : public cofferix::LockerFsCalls {
public:
    std::int32_t mount(const cofferix::LockerMountArguments& arguments,
                       CXSecretBytes& volumeKey) override;
    std::int32_t unmountSoft(const std::string& mountPoint) override;
    void unmountForce(const std::string& mountPoint) override;
    void registerReadCallback(void (*)()) override {}

    // Ends the running mount call with `code`.
    void finish(std::int32_t code);
    std::size_t mountCalls() const;
    std::size_t forceCalls() const;
    std::size_t softCalls() const;
    cofferix::LockerMountArguments lastArguments() const;
    std::size_t lastKeySize() const;
    bool mountRunning() const;

    // What a soft unmount answers; 0 also ends the mount with 0.
    std::int32_t softAnswer = 0;
    // Whether a forced unmount ends the mount call with 0.
    bool forceEndsMount = true;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::int32_t> m_code;
    bool m_running = false;
    std::size_t m_mounts = 0;
    std::size_t m_forces = 0;
    std::size_t m_softs = 0;
    std::size_t m_keySize = 0;
    cofferix::LockerMountArguments m_arguments;
};

// The folder items cache, held in memory; a fetch may bring an item.
class MemoryFolderItems final : public cofferix::FolderItemsStorageProtocol {
public:
    std::shared_ptr<const std::vector<api::LockerItem>> items() const override;
    std::shared_ptr<const std::vector<std::string>> undecodedItemIds() const override;
    std::optional<api::LockerItem> folderItem() const override { return std::nullopt; }
    std::optional<api::LockerItem> item(std::string_view lockerId) const override;
    void fetchAndSaveToStorage(bool withDeletedItems, dispatch::Queue* queue,
                               cofferix::FolderItemsCompletion completion) override;
    void emptyItems() override { m_items.clear(); }

    std::vector<api::LockerItem> m_items;
    // Added to the cache by the next fetch.
    std::vector<api::LockerItem> onFetch;
    int fetches = 0;
};

class CountingFailurePresenter final : public cofferix::FuseFailurePresenting {
public:
    void present(std::function<void()> onRetry) override {
        ++shown;
        retry = std::move(onRetry);
    }
    // Its window stays open once shown.
    bool isPresenting() const override { return shown > 0; }
    int shown = 0;
    std::function<void()> retry;
};

class RecordingListener final : public cofferix::LockerStateListener {
public:
    void stateChanged(cofferix::Locker& locker) override { states.push_back(locker.state()); }
    std::vector<cofferix::LockerState> states;
};

// A fresh secret key of a user (an Ed25519 secret key).
CXSecretBytes newSecretKey();
// Makes `folder` with a mount helper "Mounter" that refuses every mount: a real mount call then
// ends with exit code 19, the file system's server could not be created.
[[nodiscard]] bool writeRefusingMounter(const QString& folder);

// A locker over scripted calls, a mount table in a file, a root of its own and a locker folder
// with its configuration. The test drives the mount call and the table.
class RuntimeHarness {
public:
    // `uuid` goes into the configuration file as it stands.
    explicit RuntimeHarness(cofferix::LockerType type = cofferix::LockerType::local,
                            std::int32_t cryptoVersion = 1, std::string volumeKeyBase64 = {});
    ~RuntimeHarness();

    cofferix::LockerCollaborators collaborators();
    std::shared_ptr<cofferix::Locker> makeLocker(const QUrl& folder,
                                                 const std::optional<QString>& uuid = {});
    // The item value the scripted decryption opens.
    std::string itemValue() const;
    api::LockerItem item() const;

    // mount() with counting closures and `key`.
    void startMount();
    // Waits for the mount call number `count`.
    bool waitForMountCall(std::size_t count);
    // Lists or drops the locker's point in the mount table and lets the watcher read it.
    void tableLists(const std::string& point, const std::string& type = "fuse.lockerfs");
    void tableEmpty();
    // Ends the running call and waits until the result was handled.
    void finish(std::int32_t code);
    // Runs the main queue until the listener has seen `count` states.
    bool waitForStates(std::size_t count);

    QTemporaryDir scratch;
    std::string root;
    std::string tablePath;
    QUrl folder;
    QString uuid = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    cofferix::LockerType type;
    std::int32_t cryptoVersion;
    std::string volumeKeyBase64;
    std::shared_ptr<ScriptedFsCalls> fs = std::make_shared<ScriptedFsCalls>();
    std::shared_ptr<mountwatch::MountWatcher> watcher;
    std::shared_ptr<MemoryFolderItems> items = std::make_shared<MemoryFolderItems>();
    std::shared_ptr<CountingFailurePresenter> failures =
        std::make_shared<CountingFailurePresenter>();
    std::shared_ptr<cofferix::MountRoot> mountRoot;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    // The user's secret key, which the gate holds from the start.
    CXSecretBytes key;
    std::shared_ptr<ServingGate> gate = std::make_shared<ServingGate>();
    // The keys the item was opened with, in order.
    std::vector<std::string> keysUsed;
    std::shared_ptr<cofferix::Locker> locker;
    bool fuseAvailable = true;
    int mountedCalls = 0;
    int completionCalls = 0;
    std::optional<cofferix::CommonError::Case> error;
};

}  // namespace lockerstest
