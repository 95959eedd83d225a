#pragma once

#include <vector>

#include "core/CXCoreSyncResult.h"

namespace cofferix {

// What the views show of one locker's syncs. `failed` and `readOnlyMode` carry file results:
// the failing files of the last run (possibly none), or exactly those refused for lack of write
// permission. An immutable value.
class SyncState {
public:
    enum class Case {
        failed,
        readOnlyMode,
        synced,
        syncing,
        offline,
        offloaded,
        mixed,
        pending,
        unsupportedVersion,
        loggedOut
    };

    // A case without files; `failed` and `readOnlyMode` with an empty list.
    SyncState(Case kind) : m_case(kind) {}  // NOLINT(google-explicit-constructor)
    static SyncState failed(std::vector<CXCoreSyncFileResult> files = {});
    static SyncState readOnlyMode(std::vector<CXCoreSyncFileResult> files);

    Case kind() const { return m_case; }
    // Empty for every case but `failed` and `readOnlyMode`.
    const std::vector<CXCoreSyncFileResult>& files() const { return m_files; }

    // The same case and, for the two cases with files, equal lists.
    bool operator==(const SyncState& other) const;

private:
    SyncState(Case kind, std::vector<CXCoreSyncFileResult> files);

    Case m_case;
    std::vector<CXCoreSyncFileResult> m_files;
};

// What a locker reports to its handler; the raw values are the stored ones.
enum class SyncStateEvent { initial = 0, syncStarted = 1, syncFinished = 2, pending = 3 };

}  // namespace cofferix
