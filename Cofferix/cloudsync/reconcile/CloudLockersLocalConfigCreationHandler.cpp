/*
 * Gives cloud lockers a folder and a configuration file on disk, with the item ids taken from the
 * cached items. A request first checks that the cache covers its lockers and fetches once if it
 * does not; both ways lead to the same loop, which tries the lockers in turn. A failure there is
 * logged and turns the final result to false without stopping the loop. The cache is looked up
 * again for each locker, after any fetch.
 */
#include "cloudsync/reconcile/CloudLockersLocalConfigCreationHandler.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "common/LowerCased.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/LockerFileError.h"
#include "lockers/records/LockerPaths.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

namespace {

constexpr std::size_t kMaxFileNameBytes = 255;

// `id` must already be in lower case, as only the item's side is folded here. The result points
// into `items`, so the caller has to keep that list alive while using it.
const api::LockerItem* cachedItem(const std::vector<api::LockerItem>* items,
                                  const std::string& id) {
    if (!items) {
        return nullptr;
    }
    const auto found = std::ranges::find_if(
        *items, [&](const api::LockerItem& item) { return lowerCased(item.id) == id; });
    return found == items->end() ? nullptr : &*found;
}

std::string errorDescription(const std::exception& error) {
    if (const auto* common = dynamic_cast<const CommonError*>(&error)) {
        return common->errorDescription().toStdString();
    }
    return error.what();
}

}  // namespace

bool isUsableCloudLockerName(const std::string& name) {
    // The explicit length 2 keeps the NUL in the searched set; without it the view would end after
    // "/".
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return false;
    }
    // The limit counts bytes, not characters: with the extension "locker", a name of 248 bytes
    // passes (248 + 1 + 6 = 255) and one of 249 does not.
    return name.size() + 1 + std::char_traits<char>::length(LockerPaths::kLockerExtension) <=
           kMaxFileNameBytes;
}

CloudLockersLocalConfigCreationHandler::CloudLockersLocalConfigCreationHandler(
    CloudDirectoryProvider& directoryProvider, std::shared_ptr<CloudLockersProviding> lockerList,
    std::shared_ptr<FolderItemsStorageProtocol> folderItems, vexo::Logger& logger)
    : m_directoryProvider(directoryProvider),
      m_lockerListInDirProvider(std::move(lockerList)),
      m_folderItems(std::move(folderItems)),
      m_logger(logger) {}

void CloudLockersLocalConfigCreationHandler::configs(const std::vector<CloudLocker>& lockers,
                                                     const QString& userId, const CXSecretBytes&,
                                                     dispatch::Queue& queue,
                                                     std::function<void(bool)> completion) {
    // An empty list counts as covered and completes with true, without a fetch. On this path the
    // completion runs before configs returns.
    if (hasAllItems(lockers)) {
        createAll(lockers, userId, completion);
        return;
    }
    // The fetch's result is ignored: a locker whose item is still absent fails by itself in
    // createAll, with itemNotFound.
    m_folderItems->fetchAndSaveToStorage(
        false, &queue,
        [weak = weak_from_this(), lockers, userId,
         completion = std::move(completion)](const FolderItemsResult&) {
            if (const auto self = weak.lock()) {
                self->createAll(lockers, userId, completion);
            }
        });
}

bool CloudLockersLocalConfigCreationHandler::hasAllItems(
    const std::vector<CloudLocker>& lockers) const {
    const auto items = m_folderItems->items();
    return std::ranges::all_of(lockers, [&](const CloudLocker& locker) {
        return cachedItem(items.get(), lowerCased(locker.id)) != nullptr;
    });
}

void CloudLockersLocalConfigCreationHandler::createAll(
    const std::vector<CloudLocker>& lockers, const QString& userId,
    const std::function<void(bool)>& completion) {
    // Read once, so each locker is compared with the disk as it was before the loop.
    const std::vector<LockerInfo> existing = m_lockerListInDirProvider->lockers(userId);
    bool allMade = true;
    for (const CloudLocker& locker : lockers) {
        // The try sits inside the loop: if the second of three lockers throws, the third is still
        // tried and the completion gets false.
        try {
            createLocalConfig(locker, existing, userId);
        } catch (const std::exception& error) {
            m_logger.error("Failed to create config cloud locker id: " + locker.id +
                               ", error: " + errorDescription(error),
                           vexo::LogCall{.function = "configs(for:userId:key:completion:)"});
            allMade = false;
        }
    }
    completion(allMade);
}

void CloudLockersLocalConfigCreationHandler::createLocalConfig(
    const CloudLocker& locker, const std::vector<LockerInfo>& existingLockers,
    const QString& userId) {
    const std::string id = lowerCased(locker.id);
    if (std::ranges::any_of(existingLockers, [&](const LockerInfo& info) {
            return lowerCased(info.uuid.toStdString()) == id;
        })) {
        throw CommonError::itemAlreadyExist();
    }
    std::string name = locker.name;
    if (!isUsableCloudLockerName(name)) {
        m_logger.info("The cloud locker's name cannot name a folder; its id names it, id: " + id,
                      vexo::LogCall{.function = "createLocalConfig(for:existingLockers:userId:)"});
        name = id;
    }
    const QUrl userFolder = m_directoryProvider.makeLockerDirectory(userId);
    // The id level keeps two lockers of the same name apart.
    const QUrl container = QUrl::fromLocalFile(userFolder.toLocalFile() + QLatin1Char('/') +
                                               QString::fromStdString(id) + QLatin1Char('/') +
                                               QString::fromStdString(name) + QLatin1Char('.') +
                                               QLatin1String(LockerPaths::kLockerExtension));
    // Looked up before the locker's own folders are made, so a missing item leaves no half-made
    // locker behind. `items` must stay in scope as long as `item` is used.
    const auto items = m_folderItems->items();
    const api::LockerItem* item = cachedItem(items.get(), id);
    if (!item) {
        throw CommonError::itemNotFound();
    }
    const QString cipherFolder = LockerPaths(container).cipherFolderPath();
    if (!QFileInfo::exists(cipherFolder) && !QDir().mkpath(cipherFolder)) {
        throw LockerFileError(QStringLiteral("Could not create the folder"), cipherFolder,
                              QStringLiteral("the folder or one of its parents cannot be made"));
    }
    ConfigReaderWriter(container, m_logger).create(ItemContainerConfig{lowerCased(item->id)});
}

}  // namespace cofferix
