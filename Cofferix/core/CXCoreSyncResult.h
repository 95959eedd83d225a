#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

#include "core/CXCoreError.h"

struct CXSyncResult;

namespace cofferix {

// What a sync did to one file. Stored as an object with the one member "upload", "download" or
// "unsupported" holding an empty object.
enum class CXCoreSyncFileOperation { upload, download, unsupported };

QJsonObject toJson(CXCoreSyncFileOperation operation);
// Reads only the three case members: fails with a type mismatch, "Invalid number of keys found,
// expected one.", unless exactly one is there; its value must be an object.
CXCoreSyncFileOperation syncFileOperationFromJson(const QJsonObject& object);
// The core's action codes: 1 download, 3 and 4 upload, everything else unsupported.
CXCoreSyncFileOperation syncFileOperationFromAction(std::int64_t action);

struct CXCoreSyncFileResult {
    QString fileId;  // the node id, UUID text
    QString path;    // relative to the locker root
    std::optional<CXCoreError> error;
    CXCoreSyncFileOperation operationPerformed = CXCoreSyncFileOperation::unsupported;

    QJsonObject toJson() const;
    static CXCoreSyncFileResult fromJson(const QJsonObject& object);

    bool operator==(const CXCoreSyncFileResult&) const = default;
};

// The outcome of one sync of a locker; the record's tree tag and icon flag are not kept.
struct CXCoreSyncResult {
    bool syncCompleted = false;
    std::optional<CXCoreError> error;
    std::vector<CXCoreSyncFileResult> files;

    explicit CXCoreSyncResult(const CXSyncResult& coreResult);
    CXCoreSyncResult(bool syncCompleted, std::optional<CXCoreError> error,
                     std::vector<CXCoreSyncFileResult> files);

    std::vector<CXCoreSyncFileResult> uploadedFiles() const;
    std::vector<CXCoreSyncFileResult> downloadedFiles() const;

    // {"syncCompleted", "error" (left out when absent), "files"}. Reading throws
    // CXCoreDecodingError for a missing or mistyped member and for an error it cannot read.
    QJsonObject toJson() const;
    static CXCoreSyncResult fromJson(const QJsonObject& object);

    bool operator==(const CXCoreSyncResult&) const = default;
};

}  // namespace cofferix
