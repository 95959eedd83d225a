#include "lockers/sync/CloudFilesListHandler.h"

#include <algorithm>
#include <utility>

#include "VexoLogger/Logger.h"
#include "storage/user/CloudEncryptedListStorageHelper.h"

namespace cofferix {
namespace {

bool sameId(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool storedType(CloudFileListType type) {
    return type == CloudFileListType::onload ? CloudEncryptedListStorageHelper::onloadedList
                                             : CloudEncryptedListStorageHelper::offloadedList;
}

CloudFileListType other(CloudFileListType type) {
    return type == CloudFileListType::onload ? CloudFileListType::offload
                                             : CloudFileListType::onload;
}

}  // namespace

CloudFilesListHandler::CloudFilesListHandler(const QString& userId, const CXSecretBytes& secretKey,
                                             std::shared_ptr<SecretKeyGate> gate,
                                             std::shared_ptr<PersistentStorage> settings,
                                             vexo::Logger& logger)
    : m_storageHelper(CloudEncryptedListStorageHelper::create(userId, std::move(gate),
                                                              std::move(settings), logger)),
      m_logger(logger) {
    m_onloadedFileList = m_storageHelper->decrypt(storedType(CloudFileListType::onload), secretKey);
    m_offloadedFileList =
        m_storageHelper->decrypt(storedType(CloudFileListType::offload), secretKey);
}

CloudFilesListHandler::~CloudFilesListHandler() = default;

const std::vector<CloudFileModel>& CloudFilesListHandler::list(CloudFileListType type) const {
    return type == CloudFileListType::onload ? m_onloadedFileList : m_offloadedFileList;
}

std::vector<CloudFileModel>& CloudFilesListHandler::mutableList(CloudFileListType type) {
    return type == CloudFileListType::onload ? m_onloadedFileList : m_offloadedFileList;
}

void CloudFilesListHandler::onload(const std::vector<CloudFileModel>& files) {
    move(files, CloudFileListType::onload, "onload(files:)");
}

void CloudFilesListHandler::offload(const std::vector<CloudFileModel>& files) {
    move(files, CloudFileListType::offload, "offload(files:)");
}

void CloudFilesListHandler::move(const std::vector<CloudFileModel>& files, CloudFileListType to,
                                 const char* function) {
    m_logger.info(
        "Trying to add " + std::to_string(files.size()) + " files to " + rawText(to) + " list",
        vexo::LogCall{.function = function});
    std::vector<CloudFileModel>& from = mutableList(other(to));
    bool removed = false;
    for (const CloudFileModel& file : files) {
        const auto found = std::find_if(from.begin(), from.end(), [&](const CloudFileModel& entry) {
            return sameId(entry.id, file.id);
        });
        if (found != from.end()) {
            from.erase(found);
            removed = true;
        }
    }
    std::vector<CloudFileModel>& into = mutableList(to);
    bool added = false;
    for (const CloudFileModel& file : files) {
        const bool listed = std::any_of(into.begin(), into.end(), [&](const CloudFileModel& entry) {
            return sameId(entry.id, file.id);
        });
        if (!listed) {
            into.push_back(file);
            added = true;
        }
    }
    // One store per changed list holds what a store after every changed file would end with.
    if (removed) {
        store(other(to));
    }
    if (added) {
        store(to);
    }
}

bool CloudFilesListHandler::isSyncing(const QString& fileId) const {
    for (const auto* entries : {&m_offloadedFileList, &m_onloadedFileList}) {
        const auto first =
            std::find_if(entries->begin(), entries->end(),
                         [&](const CloudFileModel& e) { return sameId(e.id, fileId); });
        if (first != entries->end() && first->isSyncing.value_or(false)) {
            return true;
        }
    }
    return false;
}

bool CloudFilesListHandler::containsAll(const std::vector<CloudFileModel>& files,
                                        CloudFileListType type) const {
    if (files.empty()) {
        return false;
    }
    const std::vector<CloudFileModel>& entries = list(type);
    return std::all_of(files.begin(), files.end(), [&](const CloudFileModel& file) {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const CloudFileModel& entry) { return entry.id == file.id; });
    });
}

std::vector<CloudFileModel> CloudFilesListHandler::entries(const QString& fileId,
                                                           CloudFileListType type) const {
    std::vector<CloudFileModel> found;
    for (const CloudFileModel& entry : list(type)) {
        if (sameId(entry.id, fileId)) {
            found.push_back(entry);
        }
    }
    return found;
}

bool CloudFilesListHandler::belongsTo(const CloudFileModel& entry, const QString& lockerId) {
    return !entry.lockerId || sameId(*entry.lockerId, lockerId);
}

void CloudFilesListHandler::markAllAsSyncing(const std::optional<QString>& lockerId) {
    for (const CloudFileListType type : {CloudFileListType::offload, CloudFileListType::onload}) {
        std::vector<CloudFileModel> marked = list(type);
        for (CloudFileModel& entry : marked) {
            if (!lockerId || belongsTo(entry, *lockerId)) {
                entry.isSyncing = true;
            }
        }
        if (marked != list(type)) {
            setList(type, std::move(marked));
        }
    }
}

std::vector<CloudFileModel> CloudFilesListHandler::entriesForLocker(const QString& lockerId,
                                                                    CloudFileListType type) const {
    std::vector<CloudFileModel> taken;
    for (const CloudFileModel& entry : list(type)) {
        if (belongsTo(entry, lockerId)) {
            taken.push_back(entry);
        }
    }
    return taken;
}

void CloudFilesListHandler::setOffloadedFileList(std::vector<CloudFileModel> list) {
    setList(CloudFileListType::offload, std::move(list));
}

void CloudFilesListHandler::setOnloadedFileList(std::vector<CloudFileModel> list) {
    setList(CloudFileListType::onload, std::move(list));
}

void CloudFilesListHandler::setList(CloudFileListType type, std::vector<CloudFileModel> list) {
    mutableList(type) = std::move(list);
    store(type);
}

void CloudFilesListHandler::store(CloudFileListType type) {
    m_storageHelper->save(list(type), storedType(type));
}

}  // namespace cofferix
