/*
 * Decides which sync state one locker shows and tells its owner through `onSyncStateChanged`.
 * Locker events enter through `updateSyncState`, network reports through `connectionLost` and
 * `connectionBack`, and all three end in `changed`. Being offline overrides the shown state, while
 * a separate flag remembers whether a run is under way. When no event fixes the state,
 * `resolvedState` works it out from the full result in memory, then the stored outcome, then the
 * file records.
 */
#include "cloudsync/state/LockerSyncStateHandler.h"

#include <algorithm>
#include <utility>

#include "VexoLogger/Logger.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "storage/user/FileDatabaseError.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {

namespace {

// The handler holds its id as a `std::string` and the store as a `QString`, so both are converted
// and lower-cased before comparing.
bool sameLocker(const QString& id, const std::string& lockerId) {
    return id.toLower() == QString::fromStdString(lockerId).toLower();
}

// `info()` is tested before it is read, so an execution error without details matches no type.
bool isExecutionError(const std::optional<CXCoreError>& error, CXCoreErrorType type) {
    return error && error->kind() == CXCoreError::Case::executionError && error->info() &&
           error->info()->type == type;
}

std::unique_ptr<net::ReachabilityHandler> reachabilityFrom(
    const LockerSyncStateHandler::Sources& sources) {
    if (sources.makeReachabilityHandler) {
        return sources.makeReachabilityHandler();
    }
    return std::make_unique<net::ReachabilityHandler>();
}

}  // namespace

LockerSyncStateHandler::LockerSyncStateHandler(std::string lockerId, Sources sources)
    : m_lockerId(std::move(lockerId)),
      m_sources(std::move(sources)),
      m_anchor(std::make_shared<LockerSyncStateHandler*>(this)),
      // Its constructor starts the monitor and prepares the reports.
      m_reachabilityHandler(reachabilityFrom(m_sources)) {
    // Sets a state before the owner can attach its callback, so the owner must read this first one
    // itself. No version is known yet, so it cannot be `unsupportedVersion`.
    m_state = resolvedState(std::nullopt);
    const std::weak_ptr<LockerSyncStateHandler*> weak = m_anchor;
    m_reachabilityHandler->onConnectionOn = [weak] {
        if (const auto alive = weak.lock()) {
            (*alive)->connectionBack();
        }
    };
    m_reachabilityHandler->onConnectionOff = [weak] {
        if (const auto alive = weak.lock()) {
            (*alive)->connectionLost();
        }
    };
}

// The network watch goes first (the last member), so no report reaches a half-gone handler.
LockerSyncStateHandler::~LockerSyncStateHandler() = default;

// All three conditions must hold: a monitor exists, `startNotifier()` returns nothing and the
// network is unreachable. Otherwise the event decides the state.
bool LockerSyncStateHandler::isOffline() const {
    const auto& monitor = m_reachabilityHandler->reachablity;
    // A monitor that does not run says nothing about the network.
    return monitor && !monitor->startNotifier() && !monitor->isReachable();
}

void LockerSyncStateHandler::updateSyncState(SyncStateEvent event, LockerType lockerType,
                                             ConfigVersion configVersion) {
    if (lockerType == LockerType::local) {
        return;
    }
    // Whether a run is under way is kept apart from the shown state, which offline overrides.
    if (event == SyncStateEvent::syncStarted) {
        m_runUnderWay = true;
    } else if (event == SyncStateEvent::syncFinished) {
        m_runUnderWay = false;
    }
    // Example: a run starts, the network drops and the run finishes. The state stays offline but
    // the flag is cleared, so `connectionBack` resolves the result instead of showing `syncing`
    // again.
    if (isOffline()) {
        m_state = SyncState::Case::offline;
    } else {
        switch (event) {
            case SyncStateEvent::syncStarted:
                m_state = SyncState::Case::syncing;
                break;
            case SyncStateEvent::pending:
                m_state = SyncState::Case::pending;
                break;
            case SyncStateEvent::initial:
            case SyncStateEvent::syncFinished:
                // Reads the results store at this moment, so a run's result has to be in the store
                // before `syncFinished` is reported.
                m_state = resolvedState(configVersion);
                break;
        }
    }
    changed();
}

void LockerSyncStateHandler::changed() {
    // Runs before the owner is called, so the owner never reads the progress of a run that is no
    // longer shown.
    if (!m_state || m_state->kind() != SyncState::Case::syncing) {
        m_lastKnownProgress.reset();
    }
    if (onSyncStateChanged) {
        onSyncStateChanged();
    }
}

void LockerSyncStateHandler::connectionLost() {
    // Must come before the overwrite below. A second loss in a row remembers `offline`, which
    // `connectionBack` refuses to restore.
    m_syncStateBeforeInternetDisappearance = m_state;
    m_state = SyncState::Case::offline;
    changed();
}

void LockerSyncStateHandler::connectionBack() {
    // A remembered `syncing` may have ended while offline and a remembered `offline` is a second
    // loss: both are resolved afresh, and a run under way shows as such.
    if (m_runUnderWay) {
        m_state = SyncState::Case::syncing;
    } else if (m_syncStateBeforeInternetDisappearance &&
               m_syncStateBeforeInternetDisappearance->kind() != SyncState::Case::syncing &&
               m_syncStateBeforeInternetDisappearance->kind() != SyncState::Case::offline) {
        m_state = m_syncStateBeforeInternetDisappearance;
    } else {
        m_state = resolvedState(std::nullopt);
    }
    changed();
}

// The first source that knows the locker wins: a result in memory hides the stored outcome. File
// records are consulted only when neither reports a problem.
SyncState LockerSyncStateHandler::resolvedState(std::optional<ConfigVersion> configVersion) const {
    const auto store = m_sources.syncMetadata ? m_sources.syncMetadata() : nullptr;
    if (!store) {
        return fileRecordsState();
    }
    const auto& ram = store->lockerSyncMetadataRam();
    const auto last = std::ranges::find_if(ram, [&](const LockerSyncMetadata& entry) {
        return sameLocker(entry.lockerId, m_lockerId);
    });
    if (last != ram.end()) {
        const CXCoreSyncResult& result = last->metadata;
        std::vector<CXCoreSyncFileResult> failing;
        std::vector<CXCoreSyncFileResult> readOnly;
        for (const CXCoreSyncFileResult& file : result.files) {
            if (!file.error) {
                continue;
            }
            failing.push_back(file);
            if (isExecutionError(file.error, CXCoreErrorType::cxSyncNoWritePermission)) {
                readOnly.push_back(file);
            }
        }
        if (failing.empty()) {
            // Checked before the general failure, because this error also leaves a run incomplete
            // without naming a file and would otherwise show as plain `failed`.
            if (auto unsupported = unsupportedVersionState(result, configVersion)) {
                return *unsupported;
            }
            return result.syncCompleted ? fileRecordsState() : SyncState::failed();
        }
        // One file without write permission is enough, and only such files are handed on: of three
        // failing files with one read-only, the state is `readOnlyMode` carrying that one.
        if (!readOnly.empty()) {
            return SyncState::readOnlyMode(std::move(readOnly));
        }
        return SyncState::failed(std::move(failing));
    }
    const auto& stored = store->lockersMetadataDefaults();
    const auto outcome = std::ranges::find_if(stored, [&](const LockerSyncMetadataDefaults& entry) {
        return sameLocker(entry.lockerId, m_lockerId);
    });
    // A locker never synced counts like a successful one. A stored failure has no file list, so
    // the `failed` below carries no files.
    if (outcome == stored.end() || outcome->success) {
        return fileRecordsState();
    }
    return SyncState::failed();
}

std::optional<SyncState> LockerSyncStateHandler::unsupportedVersionState(
    const CXCoreSyncResult& result, std::optional<ConfigVersion> configVersion) {
    // An unknown version gives none, as does v3, even when the error matches.
    if (configVersion && *configVersion != ConfigVersion::v3 &&
        isExecutionError(result.error, CXCoreErrorType::cxCoreTreeItemNotInitialized)) {
        return SyncState(SyncState::Case::unsupportedVersion);
    }
    return std::nullopt;
}

SyncState LockerSyncStateHandler::fileRecordsState() const {
    const auto records = m_sources.fileRecords
                             ? m_sources.fileRecords(QString::fromStdString(m_lockerId).toLower())
                             : nullptr;
    if (!records) {
        return SyncState::Case::synced;
    }
    // Declared outside the `try` so that a failed read leaves it empty; after the log line the
    // result is then `synced`.
    std::vector<FileItem> items;
    try {
        // SQLite sees every committed write: nothing to refresh.
        items = records->allItems();
    } catch (const FileDatabaseError& error) {
        if (m_sources.logger) {
            m_sources.logger->error("Failed to read the file records of locker " + m_lockerId +
                                    ": " + error.what());
        }
    }
    bool mixedSeen = false;
    bool offloadedSeen = false;
    bool onloadedSeen = false;
    for (const FileItem& item : items) {
        if (item.state == QLatin1String("mixed")) {
            mixedSeen = true;
        } else if (item.state == QLatin1String("offloaded")) {
            offloadedSeen = true;
        } else if (item.state == QLatin1String("onloaded")) {
            onloadedSeen = true;
        }
    }
    if (mixedSeen) {
        return SyncState::Case::mixed;
    }
    // Offloaded and onloaded files together count as `mixed`, offloaded ones without onloaded as
    // `offloaded`. Only onloaded files, unknown state texts or no files at all end in `synced`.
    if (offloadedSeen) {
        return onloadedSeen ? SyncState::Case::mixed : SyncState::Case::offloaded;
    }
    return SyncState::Case::synced;
}

}  // namespace cofferix
