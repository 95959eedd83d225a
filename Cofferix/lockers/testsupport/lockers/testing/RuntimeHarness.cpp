/*
 * Runs a locker against doubles that the test steers. The harness prepares a scratch folder with a
 * root, a mount table file and a configured locker folder, and passes its doubles to the locker
 * through collaborators(). A mount call blocks inside ScriptedFsCalls until a code arrives, while
 * the test runs the main queue until the call or a new state shows up, so the call has to be on
 * another thread. The scripted calls share their state under one mutex; the folder items and the
 * listener have no lock.
 */
#include "lockers/testing/RuntimeHarness.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "api/testing/RecordingDoubles.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/MainQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ItemContainerConfig.h"

namespace lockerstest {

using namespace cofferix;

std::int32_t ScriptedFsCalls::mount(const LockerMountArguments& arguments,
                                    CXSecretBytes& volumeKey) {
    std::unique_lock lock(m_mutex);
    ++m_mounts;
    m_running = true;
    m_arguments = arguments;
    m_keySize = volumeKey.size();
    m_changed.notify_all();
    // The wait gives up the mutex, so the getters, the unmount calls and finish() work while the
    // mount is blocked.
    m_changed.wait(lock, [this] { return m_code.has_value(); });
    const std::int32_t code = *m_code;
    // Taken out, so that this code can't end a later mount as well.
    m_code.reset();
    m_running = false;
    m_changed.notify_all();
    return code;
}

std::int32_t ScriptedFsCalls::unmountSoft(const std::string&) {
    std::int32_t answer = 0;
    {
        const std::lock_guard lock(m_mutex);
        ++m_softs;
        answer = softAnswer;
    }
    // The lock is gone by now because finish() takes the same mutex, which isn't recursive. A
    // nonzero answer leaves the mount blocked, as a refused unmount would.
    if (answer == 0) {
        finish(0);
    }
    return answer;
}

void ScriptedFsCalls::unmountForce(const std::string&) {
    bool ends = false;
    {
        const std::lock_guard lock(m_mutex);
        ++m_forces;
        // Without a running mount no code is stored, since it would stay behind and end the next
        // mount at once.
        ends = forceEndsMount && m_running;
    }
    if (ends) {
        finish(0);
    }
}

// The code is kept until a mount takes it, and a second one given before that replaces the first.
void ScriptedFsCalls::finish(std::int32_t code) {
    const std::lock_guard lock(m_mutex);
    m_code = code;
    m_changed.notify_all();
}

std::size_t ScriptedFsCalls::mountCalls() const {
    const std::lock_guard lock(m_mutex);
    return m_mounts;
}
std::size_t ScriptedFsCalls::forceCalls() const {
    const std::lock_guard lock(m_mutex);
    return m_forces;
}
std::size_t ScriptedFsCalls::softCalls() const {
    const std::lock_guard lock(m_mutex);
    return m_softs;
}
LockerMountArguments ScriptedFsCalls::lastArguments() const {
    const std::lock_guard lock(m_mutex);
    return m_arguments;
}
std::size_t ScriptedFsCalls::lastKeySize() const {
    const std::lock_guard lock(m_mutex);
    return m_keySize;
}
bool ScriptedFsCalls::mountRunning() const {
    const std::lock_guard lock(m_mutex);
    return m_running;
}

std::shared_ptr<const std::vector<api::LockerItem>> MemoryFolderItems::items() const {
    // A snapshot: later fetches or emptyItems() don't change a list already handed out.
    return std::make_shared<const std::vector<api::LockerItem>>(m_items);
}
std::shared_ptr<const std::vector<std::string>> MemoryFolderItems::undecodedItemIds() const {
    return std::make_shared<const std::vector<std::string>>();
}
std::optional<api::LockerItem> MemoryFolderItems::item(std::string_view lockerId) const {
    // Both sides are lowered, so an id in capitals, as RuntimeHarness::item() gives it, is found
    // by the lower-case uuid. The length is passed because a string_view need not end in a null.
    const QString wanted = QString::fromUtf8(lockerId.data(), int(lockerId.size())).toLower();
    for (const api::LockerItem& item : m_items) {
        if (QString::fromStdString(item.id).toLower() == wanted) {
            return item;
        }
    }
    return std::nullopt;
}
void MemoryFolderItems::fetchAndSaveToStorage(bool, dispatch::Queue*,
                                              FolderItemsCompletion completion) {
    ++fetches;
    for (api::LockerItem& item : onFetch) {
        m_items.push_back(std::move(item));
    }
    // Each prepared item arrives once; a second fetch adds nothing unless the test fills the list
    // again.
    onFetch.clear();
    // Posted, not called in place, so the completion runs after this call has returned. It goes to
    // the main queue whatever queue was passed, and reports success with an empty result; the new
    // items are found in the cache.
    dispatch::main().async([completion = std::move(completion)] {
        completion(FolderItemsResult(api::CofferixItems{}));
    });
}

CXSecretBytes newSecretKey() {
    return std::move(CXIdentityCrypto::generateEd25519KeyPair()).value().secretKey;
}

bool writeRefusingMounter(const QString& folder) {
    QFile mounter(folder + QStringLiteral("/Mounter"));
    if (!QDir().mkpath(folder) || !mounter.open(QIODevice::WriteOnly) ||
        mounter.write("#!/bin/sh\nexit 1\n") < 0) {
        return false;
    }
    // Closing writes out what QFile still buffers, and Linux refuses to execute a file that is
    // open for writing.
    mounter.close();
    return mounter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {

vexo::Logger& testLogger() {
    // Static, because the lockers and mount roots keep using the logger after the call; all
    // harnesses in the process share it.
    static apitest::LogCapture capture;
    return capture.logger();
}

}  // namespace

RuntimeHarness::RuntimeHarness(LockerType lockerType, std::int32_t crypto, std::string volumeKey)
    : type(lockerType), cryptoVersion(crypto), volumeKeyBase64(std::move(volumeKey)) {
    if (volumeKeyBase64.empty()) {
        // 32 bytes of 'k' become 44 Base64 characters, a key of fixed content for tests that don't
        // give one.
        volumeKeyBase64 = QByteArray(32, 'k').toBase64().toStdString();
    }
    root = scratch.path().toStdString() + "/Volumes";
    tablePath = scratch.path().toStdString() + "/mountinfo";
    // The table file has to exist before the watcher is made on it; with no watcher yet,
    // tableEmpty() skips the refresh.
    tableEmpty();
    watcher = std::make_shared<mountwatch::MountWatcher>(tablePath);
    MountRoot::Settings settings;
    settings.configured = QString::fromStdString(root);
    settings.uid = ::getuid();
    // The root sees no mounts at all times, so tableLists() reaches the watcher alone.
    settings.mountTable = [] { return std::vector<mountwatch::MountEntry>{}; };
    mountRoot = std::make_shared<MountRoot>(settings, testLogger());
    folder = QUrl::fromLocalFile(scratch.path() + QStringLiteral("/Work.locker"));
    ConfigReaderWriter(folder).writeToDisk(ItemContainerConfig{uuid.toStdString()});
    items->m_items.push_back(item());
    key = newSecretKey();
    gate->unlock(key);
}

RuntimeHarness::~RuntimeHarness() {
    // A call still blocked would outlive the test's objects.
    if (fs->mountRunning()) {
        fs->finish(0);
    }
    // finish() only wakes the mount's thread. This waits up to five seconds for it to leave the
    // call, then the drain runs what is already queued while the harness still exists.
    dispatch::testing::runMainUntil([this] { return !fs->mountRunning(); },
                                    std::chrono::seconds(5));
    dispatch::testing::drainMainQueue();
}

std::function<std::unique_ptr<net::ReachabilityHandler>()> withoutNetworkWatch() {
    return [] { return std::make_unique<net::ReachabilityHandler>(nullptr, testLogger()); };
}

LockerCollaborators RuntimeHarness::collaborators() {
    LockerCollaborators c;
    c.syncState.makeReachabilityHandler = withoutNetworkWatch();
    c.fs = fs;
    c.mountRoot = mountRoot;
    c.mountWatcher = watcher;
    c.folderItems = items;
    // The closures hold the harness by pointer, so it must outlive their use. Values are read at
    // each call: a changed cryptoVersion, volumeKeyBase64 or fuseAvailable also counts for a
    // locker made earlier.
    c.decryptItem = [this](const api::LockerItem&, const CXSecretBytes& with) {
        keysUsed.emplace_back(with.text());
        return CXSecretBytes::fromText(itemValue());
    };
    c.fuseFailure = failures;
    c.keyGate = gate;
    c.isFuseAvailable = [this] { return fuseAvailable; };
    c.mounterFolder = "/usr/lib/cofferix";
    c.logger = &testLogger();
    return c;
}

std::shared_ptr<Locker> RuntimeHarness::makeLocker(const QUrl& at,
                                                   const std::optional<QString>& given) {
    return Locker::create(at, given, type, collaborators());
}

// Joined as plain text without escaping, so uuid and volumeKeyBase64 must hold no quotes or
// backslashes if the result is to stay valid JSON. With cryptoVersion 1 it ends in
// "crypto_version":1}.
std::string RuntimeHarness::itemValue() const {
    return R"({"item_id":")" + uuid.toStdString() +
           R"(","keys":{"container_encryption_secret_key":"ZW5j",)"
           R"("container_signing_secret_key":"!!notbase64",)"
           R"("volume_key":")" +
           volumeKeyBase64 + R"("},"crypto_version":)" + std::to_string(cryptoVersion) + "}";
}

api::LockerItem RuntimeHarness::item() const {
    api::LockerItem item;
    item.id = uuid.toUpper().toStdString();
    item.type = "folder";
    return item;
}

void RuntimeHarness::startMount() {
    // The first call makes the locker and later ones reuse it. The listener is added before
    // mount(), so it misses no state that the mount causes.
    if (!locker) {
        locker = makeLocker(folder);
        locker->addStateListener(listener);
    }
    locker->mount(
        key, [this] { ++mountedCalls; },
        [this](const rx::Error& failure) {
            ++completionCalls;
            // A failure of another kind raises completionCalls but leaves `error` as it was, also
            // with the value of an earlier failure.
            if (auto common = rx::errorAs<CommonError>(failure)) {
                error = common->kind();
            }
        });
}

// `count` is a running total over all mounts: a second mount is awaited with 2. A call that has
// already ended doesn't satisfy it, so finish() afterwards meets a blocked call.
bool RuntimeHarness::waitForMountCall(std::size_t count) {
    return dispatch::testing::runMainUntil(
        [&] { return fs->mountCalls() >= count && fs->mountRunning(); });
}

void RuntimeHarness::tableLists(const std::string& point, const std::string& fsType) {
    QFile table(QString::fromStdString(tablePath));
    table.open(QIODevice::WriteOnly | QIODevice::Truncate);
    table.write("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    // The line follows mountinfo, whose fields are split at spaces, so a point with a space must
    // come in already written as \040.
    table.write(QByteArray::fromStdString("90 22 0:70 / " + point + " rw - " + fsType +
                                          " lockerfs rw,user_id=0,group_id=0\n"));
    // Closed before the refresh, or the watcher could read the file without the buffered lines.
    table.close();
    if (watcher) {
        watcher->refresh();
    }
}

void RuntimeHarness::tableEmpty() {
    QFile table(QString::fromStdString(tablePath));
    table.open(QIODevice::WriteOnly | QIODevice::Truncate);
    table.write("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    table.close();
    if (watcher) {
        watcher->refresh();
    }
}

void RuntimeHarness::finish(std::int32_t code) {
    // Counted before the code is given, so the state it causes is seen as new: with 2 recorded,
    // the wait ends at 3. The drain then runs what was queued behind that state.
    const std::size_t before = listener->states.size();
    fs->finish(code);
    dispatch::testing::runMainUntil([&] { return listener->states.size() > before; });
    dispatch::testing::drainMainQueue();
}

bool RuntimeHarness::waitForStates(std::size_t count) {
    return dispatch::testing::runMainUntil([&] { return listener->states.size() >= count; });
}

}  // namespace lockerstest
