#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cxexception/CxException.h"

namespace cxsync {

// The error types of the sync engine; the application's error enumeration shares the names.
enum class SyncErrorType : std::uint32_t {
    cxSyncUnableToGetFileRecordsFromSQLDatabase = 0,
    cxSyncFailedToCommitToDatabase = 1,
    cxSyncUnexecptedDuplicateRemoteTask = 2,
    cxSyncFailedToIterateDirectory = 20,
    cxSyncUnsupportedFileType = 21,
    cxSyncFileNameConflict = 30,
    cxSyncUnexpectedParent = 31,
    cxSyncUnexpectedPredecessor = 32,
    cxSyncUnexpectedLocalId = 33,
    cxSyncTxnFileNeeded = 34,
    cxSyncTxnFileUnexpectedChecksum = 35,
    cxSyncTooManyConflictedFiles = 36,
    cxSyncForbiddenReuseOfNodeID = 37,
    cxSyncNodeNotFound = 50,
    cxSyncParentNodeNotFound = 51,
    cxSyncParentMarkedAsDeleted = 52,
    cxSyncParentNodeDeleted = 53,
    cxSyncDestinationNodeExists = 54,
    cxSyncNodeNotDirectory = 55,
    cxSyncNodeNotFile = 56,
    cxSyncDuplicateIdDetectedForNewNode = 57,
    cxSyncNodeConflict = 58,
    cxSyncUploadInfoNeeded = 70,
    cxSyncChecksumExpected = 71,
    cxSyncParentNotExistInTreeMetadata = 72,
    cxSyncPredecessorChanged = 73,
    cxSyncPredecessorDifferentType = 74,
    cxSyncFileRecordMissingInformations = 80,
    cxSyncTreeNodeMissingInformations = 81,
    cxSyncFileNotInSync = 90,
    cxSyncOffloadNotInSync = 91,
    cxSyncOnloadNotInSync = 92,
    cxSyncCouldNotUpdateVexoAttr = 93,
    cxSyncFailedToMigrateJournal = 100,
    cxSyncNoWritePermission = 110,
};

// Errors of the sync engine: category 4, code 400000 + type. Logged at error level when made.
class CxSyncException : public cxexception::CxException {
public:
    static constexpr std::uint8_t kCategory = 4;

    explicit CxSyncException(std::uint32_t type, std::optional<std::string> message = std::nullopt);
    CxSyncException(SyncErrorType type, std::string message);

    SyncErrorType syncErrorType() const noexcept { return static_cast<SyncErrorType>(errorType()); }
};

}  // namespace cxsync
