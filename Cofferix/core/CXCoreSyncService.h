#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreSyncResult.h"
#include "core/SyncProgressListenerProtocol.h"
#include "storage/records/CloudFileModel.h"

namespace cofferix {

// The sync of a cloud locker folder and the pin states of its files. Every call runs, blocking,
// on the subscribing thread (the sync runners' queue).
class CXCoreSyncService {
public:
    explicit CXCoreSyncService(std::shared_ptr<CXCoreClientProtocol> client)
        : m_client(std::move(client)) {}

    // One result, also for a failed sync (its error inside); progress reaches `syncListener` as
    // changes of the whole percentage.
    rx::Observable<CXCoreSyncResult> syncNoLoad(
        const QString& lockerId, const QString& lockerLocalPath,
        std::shared_ptr<SyncProgressListenerProtocol> syncListener);
    // Pins the first list, then unpins the second; an empty list makes no core call. Emits once.
    rx::Observable<rx::Unit> setPinStates(const QString& lockerId, const QString& lockerLocalPath,
                                          const std::vector<CloudFileModel>& pinnedFiles,
                                          const std::vector<CloudFileModel>& unpinnedFiles);

private:
    rx::Observable<rx::Unit> pinSide(const QString& lockerId, const QString& lockerLocalPath,
                                     const std::vector<CloudFileModel>& files,
                                     CXVexoPinState pinState);

    const std::shared_ptr<CXCoreClientProtocol> m_client;
};

// Puts files of a read-only locker back to their synced state.
class CXCoreForceRevertFilesService {
public:
    explicit CXCoreForceRevertFilesService(std::shared_ptr<CXCoreClientProtocol> client)
        : m_client(std::move(client)) {}

    // An empty list makes no core call. Per-file failures are not reported.
    rx::Observable<rx::Unit> forceRevertFiles(const QString& lockerId,
                                              const QString& lockerLocalPath,
                                              const std::vector<CXCoreSyncFileResult>& files);

private:
    const std::shared_ptr<CXCoreClientProtocol> m_client;
};

}  // namespace cofferix
