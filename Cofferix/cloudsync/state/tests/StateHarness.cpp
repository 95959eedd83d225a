/*
 * Builds the surroundings of the sync state tests: settings in a temporary folder, a gate serving
 * a generated key, and stores, handlers and file databases made over them on demand. The handler's
 * sources look up the store and the databases at each call, so a test may replace them after
 * making the handler. Those closures point into the harness, which must therefore outlive the
 * handlers.
 */
#include "StateHarness.h"

#include <QDir>

#include "cxinterface/CXIdentityCrypto.h"
#include "storage/settings/SettingsFile.h"
#include "storage/user/UserEntryCipher.h"

namespace cofferix {

// The test library finds this by argument lookup, so it has to stand in the namespace of
// SyncState. A read-only state with one file prints as "case 1 with 1 files".
void PrintTo(const SyncState& state, std::ostream* out) {
    *out << "case " << static_cast<int>(state.kind()) << " with " << state.files().size()
         << " files";
}

}  // namespace cofferix

namespace statetest {

using namespace cofferix;

CXCoreError executionError(CXCoreErrorType type) {
    return CXCoreError::executionError({type, QStringLiteral("from the core")});
}

// Without an error the result counts as a file that went through.
CXCoreSyncFileResult fileResult(const char* id, std::optional<CXCoreError> error) {
    return {QString::fromLatin1(id), QStringLiteral("folder/") + id, std::move(error),
            CXCoreSyncFileOperation::upload};
}

// The settings use the folder and the log, so the header must declare those two first. The gate
// has its own initializer and exists when the body unlocks it.
StateHarness::StateHarness()
    : settings(std::make_shared<PersistentStorage>(SettingsFile(folder.path(), log.logger()),
                                                   log.logger())),
      key(std::move(CXIdentityCrypto::generateEd25519KeyPair()).value().secretKey) {
    gate->unlock(key);
}

std::shared_ptr<LockerSyncMetadataStorage> StateHarness::makeStore(const QString& userId,
                                                                   const CXSecretBytes* withKey,
                                                                   bool held) {
    auto store = LockerSyncMetadataStorage::create(
        userId, withKey ? *withKey : key,
        {gate, settings, [this] { return presented; }, &log.logger()});
    // A store that is not held lives only as long as the caller keeps the returned pointer.
    if (held) {
        settings->setSyncMetadataStorage(store);
    }
    return store;
}

LockerSyncStateHandler::Sources StateHarness::sources(bool watchNetwork) {
    LockerSyncStateHandler::Sources s;
    s.syncMetadata = [this] { return settings->syncMetadataStorage(); };
    s.fileRecords = [this](const QString& lockerId) {
        // The lookup is exact, so only a lower-case id finds a database.
        const auto found = records.find(lockerId);
        return found == records.end() ? nullptr : found->second;
    };
    if (!watchNetwork) {
        s.makeReachabilityHandler = [this] {
            return std::make_unique<net::ReachabilityHandler>(nullptr, log.logger());
        };
    }
    s.logger = &log.logger();
    return s;
}

std::unique_ptr<LockerSyncStateHandler> StateHarness::makeHandler(const QString& lockerId,
                                                                  bool watchNetwork) {
    return std::make_unique<LockerSyncStateHandler>(lockerId.toStdString(), sources(watchNetwork));
}

void StateHarness::storeRecords(const QString& lockerId, const std::vector<QString>& states) {
    const QString container = folder.filePath(lockerId);
    QDir().mkpath(container);
    auto database = RealmHelper::open(container.toStdString(), key, log.logger());
    std::vector<FileItem> items;
    for (const QString& state : states) {
        FileItem item;
        item.id = QStringLiteral("item-") + QString::number(items.size());
        item.name = item.id;
        item.state = state;
        items.push_back(item);
    }
    database->save(items);
    // Stored in lower case because the handler asks with a lower-case id.
    records[lockerId.toLower()] = database;
}

std::optional<QByteArray> StateHarness::openedEntry(const QString& userId) const {
    const UserEntryCipher entries(settings, defaultsKeys::syncMetadata);
    const auto plain =
        entries.read(userId, entries.entryKey(key), UserEntryCipher::MapReading::bytesOnly);
    if (!plain) {
        return std::nullopt;
    }
    // Copies the bytes, since the opened entry is gone after the return.
    return QByteArray(reinterpret_cast<const char*>(plain->bytes().data()),
                      static_cast<int>(plain->size()));
}

}  // namespace statetest
