/*
 * Runs one locker's life: it picks a mount point, has the locker created when its folder is
 * absent, mounts it and unmounts it softly or by force. A mount goes from prepareAndMount through
 * mount to startMount, where a thread of its own sits in the file system's mount call.
 * didMountVolume reports the volume as present and handleMountResult deals with the end of that
 * call. Worker threads use the attempt and captured copies, then hand results to the main queue,
 * where m_attempt and its generation tell current answers from stale ones.
 */
#include "lockers/runtime/Locker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "common/CommonError.h"
#include "common/SecretBytesView.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "lockers/ports/FuseFailurePresenting.h"
#include "lockers/ports/LockersOverview.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/FolderItemValue.h"
#include "lockers/records/LockerFileError.h"
#include "lockers/records/LockerPaths.h"
#include "lockers/records/NewLockerKeys.h"
#include "lockers/runtime/LockerWatches.h"
#include "lockers/runtime/MountAttempt.h"
#include "lockers/runtime/MountRoot.h"
#include "mounter/Mounter.h"
#include "mountwatch/MountInfo.h"
#include "mountwatch/MountWatcher.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "storage/user/RealmHelper.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {

namespace {

constexpr std::size_t kVolumeKeySize = 32;

// Accepts hexadecimal digits of either case in groups of 8-4-4-4-12, without braces. The case is
// left as it is.
bool isUuid(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

// Works on the text alone and does not touch the disk: "/m/./x" becomes "/m/x". It lets paths from
// the mount table be compared with paths built here.
std::string normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

rx::Error errorOf(const CommonError& error) {
    return std::make_exception_ptr(error);
}

// The completion gets the error on a later turn of the main queue.
void failLater(Locker::Completion completion, rx::Error error) {
    // Deferred so that the code which met the failure has finished before the completion runs. An
    // empty completion is allowed.
    dispatch::main().async([completion = std::move(completion), error = std::move(error)] {
        if (completion) {
            completion(error);
        }
    });
}

// Every mount point any locker of this run was given.
std::mutex& usedMountPathsMutex() {
    static std::mutex mutex;
    return mutex;
}
// Paths are added and not taken out again, so a mount point is handed out once per run. Hold
// usedMountPathsMutex while using the set.
std::set<std::string>& usedMountPaths() {
    static std::set<std::string> paths;
    return paths;
}

}  // namespace

// Returns the folder, not the helper's path. The result is empty when there is no executable
// helper, and an empty mounterFolder makes mount() refuse.
std::string mounterBesideProgram() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QFileInfo helper(folder + QStringLiteral("/Mounter"));
    if (folder.isEmpty() || !helper.isFile() || !helper.isExecutable()) {
        return {};
    }
    return folder.toStdString();
}

bool isModified(const QUrl& url, const QUrl& laterThan) {
    const auto modified = [](const QUrl& of) {
        struct stat info {};
        const QByteArray path = QFile::encodeName(of.toLocalFile());
        if (::stat(path.constData(), &info) != 0) {
            throw LockerFileError(QStringLiteral("Cannot read the modification date of"),
                                  of.toLocalFile(), QString::fromLocal8Bit(std::strerror(errno)));
        }
        // Pairs compare seconds first, then nanoseconds: (10, 5) is later than (10, 4). Equal
        // times do not count as modified.
        return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    return modified(url) > modified(laterThan);
}

bool isFuseAvailable(const std::string& filesystemsPath, const std::string& devicePath) {
    // The check answers with an empty result when nothing stands in the way of using FUSE.
    return mounter::CheckFuseAvailable(filesystemsPath, devicePath).empty();
}

QUrl Locker::makeMountURL(const std::string& root, const QString& name, int index,
                          const std::function<bool(const std::string&)>& isListed) {
    // Held from the test to the insertion, so two lockers cannot be given the same path.
    const std::lock_guard lock(usedMountPathsMutex());
    for (;; ++index) {
        // With root "/r", name "U.locker" and index 0 the candidates are "/r/.0U.locker",
        // "/r/.1U.locker" and so on. The leading dot hides them from ordinary listings.
        const std::string path = root + "/." + std::to_string(index) + name.toStdString();
        struct stat info {};
        // The mount table is asked first because lstat on a dead FUSE mount fails, which by itself
        // would look like a free name. lstat also finds dangling links.
        const bool exists = isListed(path) || ::lstat(path.c_str(), &info) == 0;
        if (!exists && !usedMountPaths().contains(path)) {
            usedMountPaths().insert(path);
            return QUrl::fromLocalFile(QString::fromStdString(path));
        }
    }
}

// Builds a locker around a folder. An identifier in an existing configuration wins over the one
// passed in; without a configuration the passed one is used, or a new random one in lower case.
// Throws when the cipher folder of a configured locker cannot be made or the identifier is not a
// uuid.
std::shared_ptr<Locker> Locker::create(const QUrl& containerURL, const std::optional<QString>& uuid,
                                       LockerType type, LockerCollaborators collaborators) {
    QString id;
    if (ConfigReaderWriter::configExists(containerURL)) {
        const ConfigReaderWriter reader(containerURL);
        const LockerPaths paths(containerURL);
        if (!QDir().mkpath(paths.cipherFolderPath())) {
            throw LockerFileError(QStringLiteral("Cannot create"), paths.cipherFolderPath(),
                                  QStringLiteral("mkpath failed"));
        }
        id = QString::fromStdString(reader.lockerId());
    } else {
        id = uuid ? *uuid : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    }
    // The identifier names the mount point: nothing else may reach a path.
    if (!isUuid(id)) {
        throw CommonError::configParsingFailed();
    }
    std::shared_ptr<Locker> locker(
        new Locker(containerURL, std::move(id), type, std::move(collaborators)));
    // Installed here and not in the constructor, because a weak pointer to the locker exists only
    // once a shared_ptr owns it. A strong capture would let the handler, a member of the locker,
    // keep its own owner alive.
    locker->m_syncStateHandler.onSyncStateChanged = [weak = std::weak_ptr<Locker>(locker)] {
        if (auto self = weak.lock()) {
            for (const auto& listener : self->m_stateListeners) {
                if (auto alive = listener.lock()) {
                    alive->syncStateChanged(*self, 0);
                }
            }
        }
    };
    locker->m_syncStateHandler.updateSyncState(SyncStateEvent::initial, type,
                                               locker->m_configVersion);
    return locker;
}

// The sync state handler is built from m_uuid and m_collaborators, not from the moved-from
// parameters, so both members must be declared before it.
Locker::Locker(const QUrl& containerURL, QString uuid, LockerType type,
               LockerCollaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_containerURL(containerURL),
      m_uuid(std::move(uuid)),
      m_type(type),
      m_syncStateHandler(m_uuid.toStdString(), m_collaborators.syncState) {
    const std::string root = mountRootPath();
    // Without a mount root m_mountedURL stays empty, and mount() refuses to go on with an empty
    // one.
    if (!root.empty()) {
        // The mount table is read once into a set, so trying several candidates does not read it
        // again.
        std::set<std::string> listed;
        for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
            listed.insert(normal(entry.mountPoint));
        }
        m_mountedURL = makeMountURL(root, m_uuid + QStringLiteral(".locker"), 0,
                                    [&](const std::string& path) { return listed.contains(path); });
    }
}

Locker::~Locker() = default;

// Built on first use with the configuration version held at that moment; later calls return the
// same object.
const std::shared_ptr<LockerActivityModel>& Locker::activity() {
    if (!m_activity) {
        m_activity = std::make_shared<LockerActivityModel>(m_uuid, m_containerURL.toLocalFile(),
                                                           m_configVersion, m_collaborators.logger);
    }
    return m_activity;
}

// An empty text stands for no usable root, whether the collaborator is absent or has no path to
// give.
std::string Locker::mountRootPath() const {
    if (!m_collaborators.mountRoot) {
        return {};
    }
    return m_collaborators.mountRoot->path().value_or(std::string());
}

void Locker::log(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->info(line);
    }
}

void Locker::logError(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->error(line);
    }
}

void Locker::addStateListener(const std::shared_ptr<LockerStateListener>& listener) {
    // Held weakly, so registering does not keep a listener alive. There is no check for
    // duplicates: one added twice is told twice until removeStateListener takes out both entries.
    m_stateListeners.push_back(listener);
}

void Locker::removeStateListener(const LockerStateListener* listener) {
    std::erase_if(m_stateListeners, [listener](const std::weak_ptr<LockerStateListener>& weak) {
        const auto alive = weak.lock();
        // Entries whose listener has died are cleared out on the same pass.
        return !alive || alive.get() == listener;
    });
}

bool Locker::isAccessRemoved() const {
    if (!m_collaborators.removedAccessLockerIds) {
        return false;
    }
    const std::string id = m_uuid.toStdString();
    for (const std::string& removed : m_collaborators.removedAccessLockerIds()) {
        // Compared exactly, letter case included, whereas isInUse compares without regard to case.
        if (removed == id) {
            return true;
        }
    }
    return false;
}

bool Locker::isFuseFailurePresented() const {
    return m_collaborators.fuseFailure && m_collaborators.fuseFailure->isPresenting();
}

// In use means that a sync is running or that the overview presents this locker at the moment.
bool Locker::isInUse() const {
    if (m_syncStateHandler.isSyncing()) {
        return true;
    }
    if (!m_collaborators.lockers) {
        return false;
    }
    const std::optional<std::string> presented = m_collaborators.lockers->presentedLockerUuid();
    return presented && QString::fromStdString(*presented).toLower() == m_uuid.toLower();
}

void Locker::ensureCipherDirectory() const {
    const LockerPaths paths(m_containerURL);
    // exists() follows links and denies a dangling one, so the link is asked about separately: a
    // cipher folder that is a link stays as it is, even with its target away.
    if (QFileInfo::exists(paths.cipherFolderPath()) ||
        QFileInfo(paths.cipherFolderPath()).isSymLink()) {
        return;
    }
    if (!QDir().mkpath(paths.cipherFolderPath())) {
        throw LockerFileError(QStringLiteral("Cannot create"), paths.cipherFolderPath(),
                              QStringLiteral("mkpath failed"));
    }
}

void Locker::setState(LockerState state) {
    // Stored before anyone is told, so listeners and updateWatches find the new state.
    m_state = state;
    notifyStateChanged();
}

void Locker::notifyStateChanged() {
    // A listener may add or remove listeners while it is told.
    const auto listeners = m_stateListeners;
    for (const auto& listener : listeners) {
        if (auto alive = listener.lock()) {
            alive->stateChanged(*this);
        }
    }
    updateWatches();
    // Reads m_state again after the listeners ran: if one of them changed the state, the newer
    // state decides the branch.
    switch (m_state) {
        case LockerState::unmounted:
            m_wantsToBeSoftlyUnmounted = false;
            runWhenUnmounted();
            break;
        case LockerState::mounted:
            // Gives the next stuck mount its one retry again; handleMountResult clears the flag
            // when it uses it.
            m_shouldRetryStuckLockerMount = true;
            break;
        case LockerState::mounting:
        case LockerState::unmounting:
            break;
    }
}

void Locker::failPreparation(const rx::Error& error, Completion completion) {
    // The state goes back at once while the completion follows on a later turn, so whoever it
    // calls can already start another mount.
    setState(LockerState::unmounted);
    failLater(std::move(completion), error);
}

// Chooses the way to a mount by what is there. No folder: the core creates the locker first.
// Folder with a configuration: mount directly. Folder without one: write it from the stored item,
// or fetch the items first when this locker's is not stored. The folder test must come first,
// since a missing folder also has no configuration.
void Locker::prepareAndMount(const CXSecretBytes& secretKey, OnMounted onMounted,
                             Completion completion) {
    if (!QFileInfo::exists(m_containerURL.toLocalFile())) {
        createInCore(true, secretKey, std::move(onMounted), std::move(completion));
        return;
    }
    if (ConfigReaderWriter::configExists(m_containerURL)) {
        mount(secretKey, std::move(onMounted), std::move(completion));
        return;
    }
    if (std::optional<api::LockerItem> item =
            m_collaborators.folderItems ? m_collaborators.folderItems->item(m_uuid.toStdString())
                                        : std::nullopt) {
        writeConfigAndMount(item->id, secretKey, std::move(onMounted), std::move(completion));
        return;
    }
    findItemOnceFetched(true, secretKey, std::move(onMounted), std::move(completion));
}

void Locker::writeConfigAndMount(const std::string& itemId, const CXSecretBytes& secretKey,
                                 OnMounted onMounted, Completion completion) {
    const LockerPaths paths(m_containerURL);
    // Without the folder no configuration is written; the mount reports what follows.
    if (QDir().mkpath(paths.cipherFolderPath())) {
        ConfigReaderWriter(m_containerURL)
            .create(ItemContainerConfig{QString::fromStdString(itemId).toLower().toStdString()});
    }
    mount(secretKey, std::move(onMounted), std::move(completion));
}

// Fetches the item list once, then continues if this locker's item is there. With writeConfig the
// configuration is written before mounting; without it, an existing one is left untouched.
void Locker::findItemOnceFetched(bool writeConfig, const CXSecretBytes& secretKey,
                                 OnMounted onMounted, Completion completion) {
    if (!m_collaborators.folderItems) {
        failLater(std::move(completion), errorOf(CommonError::itemNotFound()));
        return;
    }
    std::weak_ptr<Locker> weak = weak_from_this();
    m_collaborators.folderItems->fetchAndSaveToStorage(
        false, &dispatch::main(),
        [weak, writeConfig, secretKey, onMounted = std::move(onMounted),
         completion = std::move(completion)](const FolderItemsResult&) mutable {
            auto self = weak.lock();
            std::optional<api::LockerItem> item;
            if (self) {
                item = self->m_collaborators.folderItems->item(self->m_uuid.toStdString());
            }
            // Also covers a locker dropped during the fetch: item is then empty, so self is known
            // to be set below this block.
            if (!item) {
                if (completion) {
                    completion(errorOf(CommonError::itemNotFound()));
                }
                return;
            }
            if (writeConfig) {
                self->writeConfigAndMount(item->id, secretKey, std::move(onMounted),
                                          std::move(completion));
            } else {
                self->mount(secretKey, std::move(onMounted), std::move(completion));
            }
        });
}

void Locker::createInCore(bool shouldCreate, const CXSecretBytes& secretKey, OnMounted onMounted,
                          Completion completion) {
    if (!shouldCreate) {
        mount(secretKey, std::move(onMounted), std::move(completion));
        return;
    }
    // Strips only the last extension: "Work.v2.locker" gives "Work.v2".
    const QString name = QFileInfo(m_containerURL.toLocalFile()).completeBaseName();
    LockerCreateProperties properties;
    try {
        properties = generateContainerKeys(m_collaborators.toolbox, m_uuid, name,
                                           m_type == LockerType::cloud);
    } catch (...) {
        failPreparation(std::current_exception(), std::move(completion));
        return;
    }
    if (!m_collaborators.createLocker) {
        failPreparation(errorOf(CommonError::mountingFailed()), std::move(completion));
        return;
    }
    std::weak_ptr<Locker> weak = weak_from_this();
    // Shared because both the error and the completion handler below need the callbacks, and only
    // one of the two runs.
    auto shared = std::make_shared<std::pair<OnMounted, Completion>>(std::move(onMounted),
                                                                     std::move(completion));
    const rx::Observable<CXLockerCreateRes> created =
        m_collaborators.createLocker(std::move(properties)).observeOn(rx::MainScheduler());
    m_calls.add([&](const rx::RunningSubscriptions::Ended& ended) {
        // Values the observable emits are not used. On completion the new item is looked up
        // through a fetch, which then leads to writing the configuration and mounting.
        return created.subscribe(
            {},
            [shared, ended](rx::Error error) {
                ended();
                if (shared->second) {
                    shared->second(error);
                }
            },
            [weak, secretKey, shared, ended] {
                ended();
                if (auto self = weak.lock()) {
                    self->findItemOnceFetched(true, secretKey, shared->first, shared->second);
                }
            });
    });
}

// Checks, in this order, that FUSE is available, that the item is known and that the locker is
// unmounted, then opens the item for its keys and prepares an attempt for startMount. The state
// becomes mounting only after the item has been decoded.
void Locker::mount(const CXSecretBytes& secretKey, OnMounted onMounted, Completion completion) {
    // No FUSE: nothing is ever "still loading" here, so the window tells how to get it.
    if (m_collaborators.isFuseAvailable && !m_collaborators.isFuseAvailable()) {
        log("FUSE is not available");
        // The window gets copies of both callbacks and the completion is failed as well. A retry
        // from the window may use the same completion again, so it must bear more than one call.
        showFuseFailure(onMounted, completion);
        failLater(std::move(completion), errorOf(CommonError::mountingFailed()));
        return;
    }
    const std::optional<api::LockerItem> item =
        m_collaborators.folderItems ? m_collaborators.folderItems->item(m_uuid.toStdString())
                                    : std::nullopt;
    if (!item) {
        // Also the first mount after an unlock, before the items came: fetch once. The
        // configuration, there already, is left as it is.
        findItemOnceFetched(false, secretKey, std::move(onMounted), std::move(completion));
        return;
    }
    // Also refuses while a mount or unmount is under way, with the same error. This completion
    // runs on the spot, not on a later turn.
    if (m_state != LockerState::unmounted) {
        if (completion) {
            completion(errorOf(CommonError::lockerAlreadyMounted()));
        }
        return;
    }
    // A soft unmount still waiting from an earlier mount must not end the new one.
    m_wantsToBeSoftlyUnmounted = false;

    auto attempt = std::make_shared<MountAttempt>();
    FolderItemValue value;
    try {
        ensureCipherDirectory();
        if (!m_collaborators.decryptItem) {
            throw CommonError::userNotFound();
        }
        // Read in place: the value holds the locker's keys.
        const CXSecretBytes plain = m_collaborators.decryptItem(*item, secretKey);
        // Only a view of the bytes in plain, which must therefore live until decoding is done.
        const QByteArray text = secretBytesView(plain);
        std::optional<FolderItemValue> decoded =
            m_collaborators.logger ? decode<FolderItemValue>(text, true, *m_collaborators.logger)
                                   : decode<FolderItemValue>(text, false);
        if (!decoded) {
            throw CommonError::jsonParsingFailed();
        }
        value = std::move(*decoded);
    } catch (...) {
        failPreparation(std::current_exception(), std::move(completion));
        return;
    }
    const std::string root = mountRootPath();
    // The state is still unmounted here, so there is nothing to set back.
    if (m_collaborators.mounterFolder.empty() || root.empty() || m_mountedURL.isEmpty()) {
        logError("No mount helper or mount root: cannot mount");
        if (completion) {
            completion(errorOf(CommonError::mountingFailed()));
        }
        return;
    }

    // From here on a failure has to go through failPreparation. Otherwise the locker would stay in
    // mounting and refuse later mounts.
    setState(LockerState::mounting);
    try {
        if (m_type == LockerType::cloud && m_collaborators.openFileDatabase) {
            // A signing key in neither alphabet: the locker mounts without its database.
            std::optional<CXSecretBytes> signingKey;
            try {
                signingKey = m_collaborators.toolbox.decodeKeyText(value.keys.signingSecretKey,
                                                                   CXBase64Variant::standard);
            } catch (const CommonError&) {
            }
            if (signingKey) {
                m_objectStoreHelper = m_collaborators.openFileDatabase(m_containerURL, *signingKey);
            }
        }
        attempt->volumeKey =
            m_collaborators.toolbox.decodeKeyText(value.keys.volumeKey, CXBase64Variant::standard);
        // A key of any size other than 32 bytes ends the attempt before a mount point is made.
        if (attempt->volumeKey.size() != kVolumeKeySize) {
            throw CommonError::mountingFailed();
        }
    } catch (...) {
        failPreparation(std::current_exception(), std::move(completion));
        return;
    }

    // Marks answers with the attempt they belong to: a soft unmount of attempt 4 that answers
    // during attempt 5 is dropped by the comparison.
    attempt->generation = ++m_generation;
    attempt->onMounted = std::move(onMounted);
    attempt->completion = std::move(completion);
    // The attempt carries its own handle on the file system, because its threads may outlast the
    // locker.
    attempt->fs = m_collaborators.fs;
    const LockerPaths paths(m_containerURL);
    attempt->arguments.cipherdir = paths.cipherFolderPath().toStdString();
    attempt->arguments.volumeName = value.id;
    attempt->arguments.readOnly = false;
    // This argument takes the item's crypto_version, not its config_version.
    attempt->arguments.configVersion = value.cryptoVersion;
    attempt->arguments.fsBundlePath = m_collaborators.mounterFolder;
    attempt->arguments.cloudLocker = m_type == LockerType::cloud;
    startMount(std::move(attempt));
}

void Locker::startMount(std::shared_ptr<MountAttempt> attempt) {
    const std::string root = mountRootPath();
    const QString name = m_uuid + QStringLiteral(".locker");
    // Something at the point (a kept non-empty leftover): the next free index.
    int error = 0;
    // Only EEXIST is worth another name; any other error leaves the loop at once. The refused path
    // is already in the used set, so counting from 0 again moves on: after "/r/.0U.locker" comes
    // "/r/.1U.locker". After 100 refusals EEXIST remains and the mount fails below.
    for (int tries = 0; tries < 100; ++tries) {
        const std::string point = m_mountedURL.toLocalFile().toStdString();
        error = attempt->point.make(root, std::filesystem::path(point).filename().string());
        if (error != EEXIST) {
            break;
        }
        std::set<std::string> listed;
        for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
            listed.insert(normal(entry.mountPoint));
        }
        m_mountedURL = makeMountURL(root, name, 0,
                                    [&](const std::string& path) { return listed.contains(path); });
    }
    if (error != 0) {
        logError("Cannot make mount point " + m_mountedURL.toLocalFile().toStdString() + ": " +
                 std::strerror(error));
        failPreparation(errorOf(CommonError::mountingFailed()), std::move(attempt->completion));
        return;
    }
    attempt->arguments.mountpoint = attempt->point.path();

    // Did-mount reaches the attempt even when the locker is dropped meanwhile.
    attempt->context = std::make_unique<QObject>();
    if (m_collaborators.mountWatcher) {
        std::weak_ptr<MountAttempt> weakAttempt = attempt;
        std::weak_ptr<Locker> weakLocker = weak_from_this();
        // The context object ends the connection when the attempt is destroyed. The attempt is
        // captured weakly because a strong capture would be held by the connection, which lasts as
        // long as the attempt, and neither would ever be released.
        connect(m_collaborators.mountWatcher.get(), &mountwatch::MountWatcher::volumeMounted,
                attempt->context.get(),
                [weakAttempt, weakLocker](const QString& path, const QString& fsType) {
                    auto attempt = weakAttempt.lock();
                    if (!attempt || fsType != QLatin1String(mountwatch::kLockerFileSystemType) ||
                        normal(path.toStdString()) != normal(attempt->arguments.mountpoint)) {
                        return;
                    }
                    if (auto locker = weakLocker.lock()) {
                        locker->didMountVolume(path, fsType);
                    } else if (!attempt->forceRequested) {
                        // Nobody owns this volume any more.
                        attempt->forceRequested = true;
                        // The thread takes copies of the handle and the path, so it needs neither
                        // the attempt nor a locker.
                        std::thread([fs = attempt->fs, point = attempt->arguments.mountpoint] {
                            fs->unmountForce(point);
                        }).detach();
                    }
                });
    }
    // Set before the thread starts, because didMountVolume and handleMountResult recognise the
    // attempt by this member.
    m_attempt = attempt;
    std::weak_ptr<Locker> weak = weak_from_this();
    vexo::Logger* logger = m_collaborators.logger;
    // The thread is detached and may outlive the locker, which it holds weakly. The logger is a
    // plain pointer and must outlive the thread.
    std::thread([attempt = std::move(attempt), weak, logger]() mutable {
        // Returns when the mount has ended, so for a successful mount this thread lasts as long as
        // the volume does.
        const std::int32_t code = attempt->fs->mount(attempt->arguments, attempt->volumeKey);
        // The key is dropped as soon as the call returns, before the attempt travels on. A retry
        // therefore has to ask for the secret key again.
        attempt->volumeKey = CXSecretBytes();
        std::string why;
        // A mount point that cannot be removed is only logged: a later mount that meets it gets
        // EEXIST and moves to another index.
        if (!attempt->point.remove(why) && logger) {
            logger->debug("Kept mount point " + attempt->point.path() + ": " + why);
        }
        // Moved, not copied, so this thread keeps no reference and the attempt's QObject is not
        // destroyed here. It is posted even when the locker is gone, for the same reason.
        dispatch::main().async([attempt = std::move(attempt), weak, code] {
            if (auto self = weak.lock()) {
                self->handleMountResult(attempt, code);
            }
        });
    }).detach();
}

void Locker::didMountVolume(const QString& path, const QString& fsType) {
    // Only the attempt in flight, and only once: a late or foreign did-mount changes nothing.
    const std::shared_ptr<MountAttempt> attempt = m_attempt;
    // Unmounting is accepted beside mounting, because a forced unmount asked for during the mount
    // changes the state before the volume appears.
    if (!attempt || attempt->reportedMounted || fsType != QLatin1String(mountwatch::kLockerFileSystemType) ||
        normal(path.toStdString()) != normal(attempt->arguments.mountpoint) ||
        (m_state != LockerState::mounting && m_state != LockerState::unmounting)) {
        return;
    }
    attempt->point.seal();
    // The force was requested while there was nothing to detach yet. Now the volume exists, so it
    // is detached at once; the state stays unmounting and onMounted is not called.
    if (attempt->forcePending) {
        attempt->forcePending = false;
        forceUnmountNow(attempt);
        checkForcedUnmount(attempt->generation, -1);
        return;
    }
    // From now on the end of the mount call is reported through onLockerUnmounted and no longer as
    // a failed mount. Set before setState, since a listener may act at once.
    attempt->reportedMounted = true;
    attempt->ended = true;
    setState(LockerState::mounted);
    // Emptied before it is called, so it runs at most once for this attempt.
    if (OnMounted onMounted = std::exchange(attempt->onMounted, {})) {
        onMounted();
    }
}

void Locker::handleMountResult(const std::shared_ptr<MountAttempt>& attempt,
                               std::int32_t exitCode) {
    if (attempt != m_attempt) {
        return;  // already settled as unmounted
    }
    // Released before setState, because a listener may start a new mount from there; a reset
    // afterwards would drop the new attempt.
    m_attempt.reset();
    // Read before setState overwrites it.
    const bool wasUnmounting = m_state == LockerState::unmounting;
    const bool wasMounted = attempt->reportedMounted;
    log("Mount of " + m_uuid.toStdString() + " ended with " + std::to_string(exitCode));
    switch (static_cast<LockerFsExit>(exitCode)) {
        case LockerFsExit::unmounted:
            setState(LockerState::unmounted);
            if (wasMounted) {
                if (onLockerUnmounted) {
                    // True tells that the unmount was asked for here; a volume detached from
                    // outside while mounted gives false.
                    onLockerUnmounted(wasUnmounting || attempt->forceRequested);
                }
            } else {
                // A regular exit without the volume ever being reported is still a failed mount
                // for the caller.
                attempt->end(errorOf(CommonError::mountingFailed()));
            }
            return;
        case LockerFsExit::fuseFailed:
            if (attempt->forceRequested) {
                // Unmounted by force before the server had started: what was asked for.
                setState(LockerState::unmounted);
                if (wasMounted && onLockerUnmounted) {
                    onLockerUnmounted(true);
                }
                attempt->end(errorOf(CommonError::mountingFailed()));
                return;
            }
            setState(LockerState::unmounted);
            showFuseFailure(attempt->onMounted, attempt->completion);
            attempt->end(errorOf(CommonError::mountingFailed()));
            return;
        case LockerFsExit::badMountPoint:
            // One retry between two successful mounts: the first bad mount point clears the flag,
            // detaches what is stuck and mounts again, while a second in a row falls through to
            // the plain failure. The completion is not called here, as the retry carries it on. An
            // attempt that was to be unmounted by force is not retried.
            if (m_shouldRetryStuckLockerMount && !attempt->forceRequested) {
                m_shouldRetryStuckLockerMount = false;
                setState(LockerState::unmounted);
                // The retry waits for the clean-up, which would otherwise end the new mount.
                std::weak_ptr<Locker> weak = weak_from_this();
                std::thread([attempt, weak]() mutable {
                    attempt->fs->unmountForce(attempt->arguments.mountpoint);
                    // The attempt's last holder is the main thread, where its parts were made.
                    dispatch::main().async([attempt = std::move(attempt), weak] {
                        if (auto self = weak.lock()) {
                            self->mountWithKeyFromGate(attempt->onMounted, attempt->completion);
                        }
                    });
                }).detach();
                return;
            }
            [[fallthrough]];
        default:
            setState(LockerState::unmounted);
            attempt->end(errorOf(CommonError::mountingFailed()));
            return;
    }
}

void Locker::showFuseFailure(OnMounted onMounted, Completion completion) {
    // Without a presenter nothing is shown. The callers report the failure to the completion
    // themselves.
    if (!m_collaborators.fuseFailure) {
        return;
    }
    std::weak_ptr<Locker> weak = weak_from_this();
    // The window may stay open across a lock: its retry holds no key.
    m_collaborators.fuseFailure->present(
        [weak, onMounted = std::move(onMounted), completion = std::move(completion)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // When onRetryMount is set it takes over the retry, and the callbacks kept by the
            // window are not used.
            if (self->onRetryMount) {
                self->onRetryMount();
            } else {
                self->mountWithKeyFromGate(onMounted, completion);
            }
        });
}

void Locker::mountWithKeyFromGate(OnMounted onMounted, Completion completion) {
    if (!m_collaborators.keyGate) {
        failLater(std::move(completion), errorOf(CommonError::mountingFailed()));
        return;
    }
    std::weak_ptr<Locker> weak = weak_from_this();
    // The key may arrive much later, so the handler first checks that the locker still exists and
    // is still listed before using it.
    m_collaborators.keyGate->requestSecretKey(
        dispatch::main(), [weak, onMounted = std::move(onMounted),
                           completion = std::move(completion)](const CXSecretBytes& key) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // A lock forgets the list; the next unlock's list has lockers of its own.
            if (self->m_collaborators.isListed && !self->m_collaborators.isListed(*self)) {
                if (completion) {
                    completion(errorOf(CommonError::mountingFailed()));
                }
                return;
            }
            // Starts from the top, so the folder and configuration are looked at afresh.
            self->prepareAndMount(key, onMounted, completion);
        });
}

// Soft unmounting asks the file system and may be refused or put off; forced unmounting stops the
// sync runs and detaches the volume. Calls made while unmounted or already unmounting change
// nothing.
void Locker::unmount(bool force) {
    const std::shared_ptr<MountAttempt> attempt = m_attempt;
    if (force) {
        // There is no volume to detach yet, so the wish is only recorded. didMountVolume carries
        // it out, and if the mount fails instead, handleMountResult finds forceRequested set.
        if (m_state == LockerState::mounting && attempt) {
            // Carried out once the volume is there, so a lock during a mount leaves none.
            attempt->forcePending = true;
            attempt->forceRequested = true;
            m_syncRuns.dispose();
            setState(LockerState::unmounting);
            return;
        }
        if (m_state != LockerState::mounted || !attempt) {
            return;
        }
        m_syncRuns.dispose();
        attempt->forceRequested = true;
        setState(LockerState::unmounting);
        forceUnmountNow(attempt);
        // The forced call's result is not looked at, so a timed check of the mount table decides
        // whether it worked.
        checkForcedUnmount(attempt->generation, -1);
        return;
    }
    if (m_state != LockerState::mounted || !attempt) {
        return;
    }
    // During a sync the request is remembered instead of carried out.
    if (m_syncStateHandler.isSyncing()) {
        m_wantsToBeSoftlyUnmounted = true;
        return;
    }
    setState(LockerState::unmounting);
    std::weak_ptr<Locker> weak = weak_from_this();
    // The call runs off the main thread; its answer comes back with the generation, so it can be
    // matched to the attempt it was meant for.
    std::thread([fs = attempt->fs, point = attempt->arguments.mountpoint, weak,
                 generation = attempt->generation] {
        const std::int32_t result = fs->unmountSoft(point);
        dispatch::main().async([weak, generation, result] {
            if (auto self = weak.lock()) {
                self->softUnmountAnswered(generation, result);
            }
        });
    }).detach();
}

void Locker::softUnmountAnswered(std::uint64_t generation, std::int32_t result) {
    // Success needs no action, because the mount call then returns and handleMountResult settles
    // the state. Only a refusal for the current attempt is handled, and not once force has been
    // requested.
    if (result == 0 || !m_attempt || m_attempt->generation != generation ||
        m_state != LockerState::unmounting || m_attempt->forceRequested) {
        return;
    }
    setState(LockerState::mounted);
    // Must follow setState(mounted), since unmount(true) does nothing while the state is
    // unmounting. The exchange clears the flag, so it turns one refusal into force.
    if (std::exchange(m_forceWhenSoftRefused, false)) {
        unmount(true);
        return;
    }
    // The refused request stays wanted and is kept for a later try.
    m_wantsToBeSoftlyUnmounted = true;
}

void Locker::forceUnmountNow(const std::shared_ptr<MountAttempt>& attempt) {
    std::thread([fs = attempt->fs, point = attempt->arguments.mountpoint] {
        fs->unmountForce(point);
    }).detach();
}

bool Locker::listedAsOurs() const {
    if (!m_attempt || !m_collaborators.mountWatcher) {
        return false;
    }
    // Refreshed first, so the answer reflects the mount table now and not at the last change
    // noticed.
    m_collaborators.mountWatcher->refresh();
    return m_collaborators.mountWatcher->lists(m_attempt->arguments.mountpoint, mountwatch::kLockerFileSystemType);
}

// Round -1 schedules the first look; at the first, a volume still listed is detached once
// more; at the second it is given up.
void Locker::checkForcedUnmount(std::uint64_t generation, int round) {
    std::weak_ptr<Locker> weak = weak_from_this();
    // With a bound of 5 seconds: detached at 0, looked at after 5 and detached again if still
    // listed, looked at after 10 and given up if it is still there.
    if (round < 0) {
        dispatch::main().asyncAfter(m_collaborators.forcedUnmountBound, [weak, generation] {
            if (auto self = weak.lock()) {
                self->checkForcedUnmount(generation, 0);
            }
        });
        return;
    }
    const std::shared_ptr<MountAttempt> attempt = m_attempt;
    // The mount call has returned meanwhile, a newer attempt is running or the state has moved on:
    // the check has nothing left to settle.
    if (!attempt || attempt->generation != generation || m_state != LockerState::unmounting) {
        return;
    }
    if (!listedAsOurs()) {
        // The volume is gone; its call has not returned and its code no longer counts.
        logError("Forced unmount of " + attempt->arguments.mountpoint +
                 " done, but its mount call has not returned");
        // When the mount call returns after all, handleMountResult finds another or no attempt and
        // leaves, so the end is not reported twice.
        m_attempt.reset();
        setState(LockerState::unmounted);
        // An attempt forced off while still mounting was never reported as mounted, so its caller
        // hears of a failed mount and not of an unmount.
        if (attempt->reportedMounted) {
            if (onLockerUnmounted) {
                onLockerUnmounted(true);
            }
        } else {
            attempt->end(errorOf(CommonError::mountingFailed()));
        }
        return;
    }
    if (round == 0) {
        forceUnmountNow(attempt);
        dispatch::main().asyncAfter(m_collaborators.forcedUnmountBound, [weak, generation] {
            if (auto self = weak.lock()) {
                self->checkForcedUnmount(generation, 1);
            }
        });
        return;
    }
    logError("Forced unmount of " + attempt->arguments.mountpoint + " failed: still mounted");
    // The volume is there, whether or not it was reported before. With this set, its later end
    // counts as an unmount in handleMountResult.
    attempt->reportedMounted = true;
    attempt->end(errorOf(CommonError::mountingFailed()));
    // Back to mounted, so that unmount() accepts another request.
    setState(LockerState::mounted);
}

}  // namespace cofferix
