/*
 * Serialises the persistence steps of a sync: each operation locks the one mutex and then hands
 * over to the engine function that does the work, returning its verdict unchanged. Remote tasks
 * write through the journal the caller passes, while local tasks go through the delayed journal of
 * the locker's context.
 */
#include "reconciler/Reconciler.h"

#include "context/LockerData.h"
#include "sync/handle_missing_write_permission/HandleMissingWritePermission.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/persist_to_filesystem/PersistToFilesystem.h"
#include "sync/persist_to_tree_metadata/PersistToTreeMetadata.h"

namespace cxcore::sync {

std::shared_ptr<Reconciler> Reconciler::create() {
    // std::make_shared cannot reach the protected constructor, hence the plain new.
    return std::shared_ptr<Reconciler>(new Reconciler());
}

Reconciler::Reconciler() = default;
Reconciler::~Reconciler() = default;

bool Reconciler::persistToFilesystem(const cxfs::AbsolutePath& lockerPath,
                                     cxsync::RemoteTaskVariant task, bool readOnly,
                                     std::shared_ptr<cxsync::journal::Journal> journal) {
    std::lock_guard lock(m_mutex);
    return cxsync::persistToFilesystem(lockerPath, std::move(task), readOnly, journal);
}

bool Reconciler::persistToTreeMetaData(cxsync::LocalTaskVariant task,
                                       std::shared_ptr<LockerData> lockerData) {
    // Taken before the journal and tree are fetched from the context, so both lookups and the
    // write happen under one lock.
    std::lock_guard lock(m_mutex);
    return cxsync::persistToTreeMetadata(std::move(task), lockerData->getDelayedJournal(),
                                         lockerData->getSyncTree());
}

bool Reconciler::handleMissingWritePermission(const cxfs::AbsolutePath& lockerPath,
                                              cxsync::LocalTaskVariant task,
                                              std::shared_ptr<LockerData> lockerData) {
    // The mutex is not recursive: a step that entered any of the three operations again on this
    // thread would have undefined behaviour, typically a deadlock.
    std::lock_guard lock(m_mutex);
    return cxsync::handleMissingWritePermission(lockerPath, task,
                                                lockerData->getDelayedJournal());
}

}  // namespace cxcore::sync
