#include "core/CXCoreSyncResult.h"

#include <QJsonArray>
#include <algorithm>

#include "core/JsonDecoding.h"
#include "cxinterface/CXSyncRecords.h"

namespace cofferix {

namespace {

std::optional<CXCoreError> errorFromJson(const QJsonObject& object) {
    const auto value = json::optionalMember(object, "error");
    if (!value) {
        return std::nullopt;
    }
    return CXCoreError::fromJson(json::object(*value, "error"));
}

std::vector<CXCoreSyncFileResult> filesWith(const std::vector<CXCoreSyncFileResult>& files,
                                            CXCoreSyncFileOperation operation) {
    std::vector<CXCoreSyncFileResult> out;
    std::copy_if(files.begin(), files.end(), std::back_inserter(out),
                 [operation](const auto& file) { return file.operationPerformed == operation; });
    return out;
}

}  // namespace

QJsonObject toJson(CXCoreSyncFileOperation operation) {
    const char* key = operation == CXCoreSyncFileOperation::upload     ? "upload"
                      : operation == CXCoreSyncFileOperation::download ? "download"
                                                                       : "unsupported";
    return QJsonObject{{QLatin1String(key), QJsonObject()}};
}

CXCoreSyncFileOperation syncFileOperationFromJson(const QJsonObject& object) {
    const QString key = json::singleCaseKey(object, {"upload", "download", "unsupported"});
    json::object(object.value(key), key.toLatin1().constData());
    if (key == QLatin1String("upload")) {
        return CXCoreSyncFileOperation::upload;
    }
    if (key == QLatin1String("download")) {
        return CXCoreSyncFileOperation::download;
    }
    return CXCoreSyncFileOperation::unsupported;
}

CXCoreSyncFileOperation syncFileOperationFromAction(std::int64_t action) {
    switch (action) {
        case 1:
            return CXCoreSyncFileOperation::download;
        case 3:
        case 4:
            return CXCoreSyncFileOperation::upload;
        default:
            return CXCoreSyncFileOperation::unsupported;
    }
}

QJsonObject CXCoreSyncFileResult::toJson() const {
    QJsonObject object{
        {QStringLiteral("fileId"), fileId},
        {QStringLiteral("path"), path},
        {QStringLiteral("operationPerformed"), cofferix::toJson(operationPerformed)}};
    if (error) {
        object.insert(QStringLiteral("error"), error->toJson());
    }
    return object;
}

CXCoreSyncFileResult CXCoreSyncFileResult::fromJson(const QJsonObject& object) {
    return CXCoreSyncFileResult{
        json::requiredString(object, "fileId"), json::requiredString(object, "path"),
        errorFromJson(object),
        syncFileOperationFromJson(json::requiredObject(object, "operationPerformed"))};
}

CXCoreSyncResult::CXCoreSyncResult(bool syncCompleted, std::optional<CXCoreError> error,
                                   std::vector<CXCoreSyncFileResult> files)
    : syncCompleted(syncCompleted), error(std::move(error)), files(std::move(files)) {}

CXCoreSyncResult::CXCoreSyncResult(const CXSyncResult& coreResult)
    : syncCompleted(coreResult.syncCompleted), error(CXCoreError::fromErrorInfo(coreResult.error)) {
    files.reserve(coreResult.files.size());
    for (const auto& file : coreResult.files) {
        files.push_back(CXCoreSyncFileResult{
            QString::fromStdString(file.id), QString::fromStdString(file.path),
            CXCoreError::fromErrorInfo(file.error),
            syncFileOperationFromAction(static_cast<std::int64_t>(file.action))});
    }
}

std::vector<CXCoreSyncFileResult> CXCoreSyncResult::uploadedFiles() const {
    return filesWith(files, CXCoreSyncFileOperation::upload);
}

std::vector<CXCoreSyncFileResult> CXCoreSyncResult::downloadedFiles() const {
    return filesWith(files, CXCoreSyncFileOperation::download);
}

QJsonObject CXCoreSyncResult::toJson() const {
    QJsonArray array;
    for (const auto& file : files) {
        array.push_back(file.toJson());
    }
    QJsonObject object{{QStringLiteral("syncCompleted"), syncCompleted},
                       {QStringLiteral("files"), array}};
    if (error) {
        object.insert(QStringLiteral("error"), error->toJson());
    }
    return object;
}

CXCoreSyncResult CXCoreSyncResult::fromJson(const QJsonObject& object) {
    const bool completed = json::requiredBool(object, "syncCompleted");
    auto error = errorFromJson(object);
    std::vector<CXCoreSyncFileResult> files;
    for (const auto& entry : json::requiredArray(object, "files")) {
        files.push_back(CXCoreSyncFileResult::fromJson(json::object(entry, "files")));
    }
    return CXCoreSyncResult(completed, std::move(error), std::move(files));
}

}  // namespace cofferix
