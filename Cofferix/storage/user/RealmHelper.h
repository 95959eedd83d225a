#pragma once

#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "rx/Event.h"
#include "rx/Observable.h"
#include "storage/user/FileDatabaseError.h"
#include "storage/user/FileItem.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// A cloud locker's file database: "db.sqlite" in the locker's container folder, beside its
// cipher folder, holding one FileItem record per listed file. Every record is one
// XChaCha20-Poly1305 blob (nonce in front) under a row key derived from the locker's 64-byte key,
// so the file holds no plain file name; a check row under the same key tells a foreign or
// damaged file, which is then made anew (the content is only a cache of the file list).
// One connection serves every thread behind the object's mutex. Errors are FileDatabaseError.
class RealmHelper : public std::enable_shared_from_this<RealmHelper> {
public:
    static constexpr std::string_view dbFileName = "db.sqlite";
    // The files SQLite may keep beside the database, in the order recovery removes them.
    static constexpr std::array<std::string_view, 3> companionSuffixes = {"-journal", "-wal",
                                                                          "-shm"};
    static constexpr int schemaVersion = 2;

    // What a write block may change inside a write transaction.
    class Transaction {
    public:
        // The record, read back from this database, gets the name. writeFailed for a record
        // without a row or whose row is gone.
        void rename(const FileItem& item, const QString& newName);
        // The records, read back from this database, are deleted; rows already gone are skipped.
        // writeFailed for a record without a row.
        void remove(const FileItem& item);

    private:
        friend class RealmHelper;
        explicit Transaction(RealmHelper& helper) : m_helper(helper) {}
        RealmHelper& m_helper;
    };
    using WriteBlock = std::function<void(Transaction&)>;

    // Opens the database of the container folder with the locker's 64-byte key. A database that
    // does not open (another key, a damaged or foreign file, another schema version) is removed
    // with its companions, each only if it exists, and opened once more, empty. removeFailed
    // with the first removal that fails (the later files stay); openFailed when the second
    // opening fails too or the key is not 64 bytes.
    static std::shared_ptr<RealmHelper> open(const std::filesystem::path& containerFolder,
                                             const CXSecretBytes& key, vexo::Logger& logger);
    ~RealmHelper();
    RealmHelper(const RealmHelper&) = delete;
    RealmHelper& operator=(const RealmHelper&) = delete;

    // Replaces the whole content with the records in one transaction, logging "Trying to save
    // <n> files to DB". writeFailed, with the previous content unchanged.
    void save(const std::vector<FileItem>& items);
    // Each subscription runs save() if this helper still exists, then emits one value and
    // completes (also when the helper is gone, without saving), or fails with the error.
    rx::Observable<rx::Unit> saveObservable(std::vector<FileItem> items);

    // Runs the block in one write transaction: all of it is applied or, when it throws, none.
    // The block's exception is rethrown; a failing commit is writeFailed. Not from inside a
    // block.
    void write(const WriteBlock& block);
    // Blocks to run in write(): rename one record, delete records.
    static WriteBlock renameItemWriteBlock(FileItem item, QString newName);
    static WriteBlock deleteItemsWriteBlock(std::vector<FileItem> items);

    // Every record in the order saved, each with its row. readFailed when one does not open.
    std::vector<FileItem> allItems() const;

    // Removes the file or folder (with what it holds) when something is there. removeFailed with
    // the system's reason.
    static void removeFileIfExists(const std::filesystem::path& path);

private:
    struct Connection;
    RealmHelper(std::unique_ptr<Connection> connection, vexo::Logger& logger);

    std::unique_ptr<Connection> m_connection;
    vexo::Logger& m_logger;
    mutable std::mutex m_mutex;
};

}  // namespace cofferix
