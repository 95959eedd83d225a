#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "lockers/sync/CloudFileListType.h"
#include "storage/records/CloudFileModel.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudEncryptedListStorageHelper;
class PersistentStorage;
class SecretKeyGate;

// The signed-in user's pending requests to keep files of a cloud locker only in the cloud
// (offloaded) or locally (onloaded), until a sync of that locker carries them out. Both lists
// keep insertion order and are stored encrypted; every operation that changes a list stores it
// once, the key asked of the gate and the write made on the main queue. Main thread only.
class CloudFilesListHandler {
public:
    // Loads the onloaded list, then the offloaded list, with the key; a list that does not read
    // starts empty (the storage logs why) and its stored bytes stay until the next change.
    CloudFilesListHandler(const QString& userId, const CXSecretBytes& secretKey,
                          std::shared_ptr<SecretKeyGate> gate,
                          std::shared_ptr<PersistentStorage> settings, vexo::Logger& logger);
    ~CloudFilesListHandler();

    const std::vector<CloudFileModel>& offloadedFileList() const { return m_offloadedFileList; }
    const std::vector<CloudFileModel>& onloadedFileList() const { return m_onloadedFileList; }
    const std::vector<CloudFileModel>& list(CloudFileListType type) const;

    // Moves the files to the onloaded (offloaded) list: out of the other list by id without
    // regard to case, and appended unless an entry with that id is there already.
    void onload(const std::vector<CloudFileModel>& files);
    void offload(const std::vector<CloudFileModel>& files);

    // Whether the first entry with the id (without regard to case) of either list is syncing.
    bool isSyncing(const QString& fileId) const;
    // Whether every file's id is on the list, compared exactly; false for no files.
    bool containsAll(const std::vector<CloudFileModel>& files, CloudFileListType type) const;
    // The entries of the list whose id equals `fileId` without regard to case, in list order.
    std::vector<CloudFileModel> entries(const QString& fileId, CloudFileListType type) const;

    // Marks the entries a sync of the locker takes as syncing and stores the lists that changed;
    // none: every entry.
    void markAllAsSyncing(const std::optional<QString>& lockerId = std::nullopt);
    // The entries of the list that a sync of the locker takes: its own and those stored without
    // a locker, in list order.
    std::vector<CloudFileModel> entriesForLocker(const QString& lockerId,
                                                 CloudFileListType type) const;
    // Whether a sync of the locker takes the entry.
    static bool belongsTo(const CloudFileModel& entry, const QString& lockerId);

    void setOffloadedFileList(std::vector<CloudFileModel> list);
    void setOnloadedFileList(std::vector<CloudFileModel> list);

private:
    std::vector<CloudFileModel>& mutableList(CloudFileListType type);
    void setList(CloudFileListType type, std::vector<CloudFileModel> list);
    void move(const std::vector<CloudFileModel>& files, CloudFileListType to, const char* function);
    void store(CloudFileListType type);

    std::shared_ptr<CloudEncryptedListStorageHelper> m_storageHelper;
    std::vector<CloudFileModel> m_offloadedFileList;
    std::vector<CloudFileModel> m_onloadedFileList;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
