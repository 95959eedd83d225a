#include "storage/user/RealmHelper.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QByteArray>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "VexoLogger/Logger.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "identity/crypto/IdentityCryptoCore.h"

namespace cofferix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Code = FileDatabaseError::Code;

constexpr std::size_t kLockerKeySize = 64;
constexpr std::string_view kRowKeyLabel = "Cofferix locker file database v1";
// What the check row holds under the row key.
constexpr std::string_view kCheckText = "Cofferix locker file database";
constexpr std::uint8_t kRecordFormat = 1;

// The SQL, in one place.
constexpr const char* kCreateSchema =
    "CREATE TABLE file_items (row INTEGER PRIMARY KEY AUTOINCREMENT, record BLOB NOT NULL);"
    "CREATE TABLE check_row (id INTEGER PRIMARY KEY CHECK (id = 1), record BLOB NOT NULL);";
constexpr const char* kInsertCheck = "INSERT INTO check_row (id, record) VALUES (1, :record)";
constexpr const char* kSelectCheck = "SELECT record FROM check_row WHERE id = 1";
constexpr const char* kCountTables = "SELECT count(*) FROM sqlite_master";
constexpr const char* kDeleteAll = "DELETE FROM file_items";
constexpr const char* kInsertItem = "INSERT INTO file_items (record) VALUES (:record)";
constexpr const char* kSelectAll = "SELECT row, record FROM file_items ORDER BY row";
constexpr const char* kSelectOne = "SELECT record FROM file_items WHERE row = :row";
constexpr const char* kUpdateOne = "UPDATE file_items SET record = :record WHERE row = :row";
constexpr const char* kDeleteOne = "DELETE FROM file_items WHERE row = :row";

std::span<const std::uint8_t> textBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// SHA-256 over the label, a zero byte and the locker's key.
CXSecretBytes rowKeyOf(const CXSecretBytes& lockerKey) {
    CXIdentityCrypto::Sha256 hash;
    hash.update(textBytes(kRowKeyLabel));
    const std::uint8_t zero = 0;
    hash.update({&zero, 1});
    hash.update(lockerKey.bytes());
    auto digest = hash.finish();
    if (!digest.ok()) {
        throw FileDatabaseError(Code::openFailed, "The database key could not be derived");
    }
    Bytes bytes = std::move(digest).value();
    CXSecretBytes key(bytes);
    explicit_bzero(bytes.data(), bytes.size());
    return key;
}

void putText(Bytes& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto length = static_cast<std::uint32_t>(utf8.size());
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    out.insert(out.end(), utf8.begin(), utf8.end());
}

// Format byte, then id, name, size (8 bytes, little-endian), type, state, icon; each text as its
// 4-byte little-endian length and UTF-8.
Bytes encodeRecord(const FileItem& item) {
    Bytes out;
    out.reserve(64 + static_cast<std::size_t>(item.name.size()) * 3);
    out.push_back(kRecordFormat);
    putText(out, item.id);
    putText(out, item.name);
    const auto size = static_cast<std::uint64_t>(item.size);
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(size >> shift));
    }
    putText(out, item.type);
    putText(out, item.state);
    putText(out, item.icon);
    return out;
}

class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint64_t number(int width) {
        need(static_cast<std::size_t>(width));
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            value |= static_cast<std::uint64_t>(m_bytes[m_at++]) << (8 * i);
        }
        return value;
    }
    QString text() {
        const auto length = static_cast<std::size_t>(number(4));
        need(length);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(&m_bytes[m_at]),
                                               static_cast<int>(length));
        m_at += length;
        return text;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    void need(std::size_t count) const {
        if (m_bytes.size() - m_at < count) {
            throw FileDatabaseError(Code::readFailed, "A file record is cut short");
        }
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

FileItem decodeRecord(std::span<const std::uint8_t> bytes) {
    RecordReader reader(bytes);
    if (reader.number(1) != kRecordFormat) {
        throw FileDatabaseError(Code::readFailed, "A file record has an unknown format");
    }
    FileItem item;
    item.id = reader.text();
    item.name = reader.text();
    item.size = static_cast<std::int64_t>(reader.number(8));
    item.type = reader.text();
    item.state = reader.text();
    item.icon = reader.text();
    if (!reader.atEnd()) {
        throw FileDatabaseError(Code::readFailed, "A file record holds more than its fields");
    }
    return item;
}

std::span<const std::uint8_t> blobOf(const SQLite::Column& column) {
    return {static_cast<const std::uint8_t*>(column.getBlob()),
            static_cast<std::size_t>(column.getBytes())};
}

}  // namespace

struct RealmHelper::Connection {
    Connection(const std::filesystem::path& file, CXSecretBytes key)
        : db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE),
          rowKey(std::move(key)),
          crypto(IdentityCryptoCore::library()) {}

    Bytes seal(std::span<const std::uint8_t> plain) const {
        auto sealed = crypto->encryptXChaCha20(rowKey, plain);
        if (!sealed.ok()) {
            throw FileDatabaseError(Code::writeFailed, "A file record could not be encrypted");
        }
        return std::move(sealed).value();
    }
    std::optional<CXSecretBytes> open(std::span<const std::uint8_t> sealed) const {
        auto plain = crypto->decryptXChaCha20(rowKey, sealed);
        return plain.ok() ? std::optional(std::move(plain).value()) : std::nullopt;
    }
    FileItem openRecord(std::span<const std::uint8_t> sealed) const {
        const auto plain = open(sealed);
        if (!plain) {
            throw FileDatabaseError(Code::readFailed, "A file record does not open");
        }
        return decodeRecord(plain->bytes());
    }
    void insert(const FileItem& item) {
        SQLite::Statement statement(db, kInsertItem);
        const Bytes sealed = seal(encodeRecord(item));
        statement.bind(":record", sealed.data(), static_cast<int>(sealed.size()));
        statement.exec();
    }

    // Makes a new file's schema, or checks an existing one and its check row.
    void prepare() {
        const int version = db.execAndGet("PRAGMA user_version").getInt();
        if (version == 0 && db.execAndGet(kCountTables).getInt() == 0) {
            SQLite::Transaction transaction(db);
            db.exec(kCreateSchema);
            SQLite::Statement check(db, kInsertCheck);
            const Bytes sealed = seal(textBytes(kCheckText));
            check.bind(":record", sealed.data(), static_cast<int>(sealed.size()));
            check.exec();
            db.exec("PRAGMA user_version = " + std::to_string(schemaVersion));
            transaction.commit();
            return;
        }
        if (version != schemaVersion) {
            throw FileDatabaseError(Code::openFailed,
                                    "The database has schema version " + std::to_string(version));
        }
        SQLite::Statement check(db, kSelectCheck);
        const auto plain = check.executeStep() ? open(blobOf(check.getColumn(0))) : std::nullopt;
        if (!plain || plain->text() != kCheckText) {
            throw FileDatabaseError(Code::openFailed,
                                    "The database was written under another key or is damaged");
        }
    }

    SQLite::Database db;
    const CXSecretBytes rowKey;
    const std::shared_ptr<const IdentityCryptoCore> crypto;
};

void RealmHelper::removeFileIfExists(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw FileDatabaseError(
            Code::removeFailed,
            "Could not look at " + path.filename().string() + ": " + error.message());
    }
    if (!std::filesystem::exists(status)) {
        return;
    }
    std::filesystem::remove_all(path, error);
    if (error) {
        throw FileDatabaseError(Code::removeFailed, "Could not remove " + path.filename().string() +
                                                        ": " + error.message());
    }
}

std::shared_ptr<RealmHelper> RealmHelper::open(const std::filesystem::path& containerFolder,
                                               const CXSecretBytes& key, vexo::Logger& logger) {
    if (key.size() != kLockerKeySize) {
        throw FileDatabaseError(Code::openFailed, "The locker key is not 64 bytes");
    }
    const std::filesystem::path file = containerFolder / dbFileName;
    const auto attempt = [&] {
        auto connection = std::make_unique<Connection>(file, rowKeyOf(key));
        connection->prepare();
        return connection;
    };
    std::unique_ptr<Connection> connection;
    try {
        connection = attempt();
    } catch (const std::exception& error) {
        // Only a cache of the file list: make it anew.
        logger.warning(std::string("The locker file database is made anew: ") + error.what());
        removeFileIfExists(file);
        for (const std::string_view suffix : companionSuffixes) {
            removeFileIfExists(file.string() + std::string(suffix));
        }
        try {
            connection = attempt();
        } catch (const std::exception& again) {
            throw FileDatabaseError(Code::openFailed, again.what());
        }
    }
    return std::shared_ptr<RealmHelper>(new RealmHelper(std::move(connection), logger));
}

RealmHelper::RealmHelper(std::unique_ptr<Connection> connection, vexo::Logger& logger)
    : m_connection(std::move(connection)), m_logger(logger) {}

RealmHelper::~RealmHelper() = default;

void RealmHelper::save(const std::vector<FileItem>& items) {
    m_logger.info("Trying to save " + std::to_string(items.size()) + " files to DB");
    write([&](Transaction&) {
        m_connection->db.exec(kDeleteAll);
        for (const FileItem& item : items) {
            m_connection->insert(item);
        }
    });
}

rx::Observable<rx::Unit> RealmHelper::saveObservable(std::vector<FileItem> items) {
    return rx::Observable<rx::Unit>::create(
        [weak = weak_from_this(), items = std::move(items)](rx::Observer<rx::Unit> observer) {
            if (const auto self = weak.lock()) {
                try {
                    self->save(items);
                } catch (...) {
                    observer.onError(std::current_exception());
                    return;
                }
            }
            observer.onNext(rx::Unit{});
            observer.onCompleted();
        });
}

void RealmHelper::write(const WriteBlock& block) {
    std::lock_guard lock(m_mutex);
    try {
        SQLite::Transaction transaction(m_connection->db);
        Transaction handle(*this);
        block(handle);
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        throw FileDatabaseError(Code::writeFailed, error.what());
    }
}

RealmHelper::WriteBlock RealmHelper::renameItemWriteBlock(FileItem item, QString newName) {
    return [item = std::move(item), newName = std::move(newName)](Transaction& transaction) {
        transaction.rename(item, newName);
    };
}

RealmHelper::WriteBlock RealmHelper::deleteItemsWriteBlock(std::vector<FileItem> items) {
    return [items = std::move(items)](Transaction& transaction) {
        for (const FileItem& item : items) {
            transaction.remove(item);
        }
    };
}

void RealmHelper::Transaction::rename(const FileItem& item, const QString& newName) {
    if (!item.rowId) {
        throw FileDatabaseError(Code::writeFailed, "The record was not read from the database");
    }
    Connection& connection = *m_helper.m_connection;
    SQLite::Statement select(connection.db, kSelectOne);
    select.bind(":row", static_cast<std::int64_t>(*item.rowId));
    if (!select.executeStep()) {
        throw FileDatabaseError(Code::writeFailed, "The record is no longer in the database");
    }
    FileItem stored = connection.openRecord(blobOf(select.getColumn(0)));
    stored.name = newName;
    const Bytes sealed = connection.seal(encodeRecord(stored));
    SQLite::Statement update(connection.db, kUpdateOne);
    update.bind(":record", sealed.data(), static_cast<int>(sealed.size()));
    update.bind(":row", static_cast<std::int64_t>(*item.rowId));
    update.exec();
}

void RealmHelper::Transaction::remove(const FileItem& item) {
    if (!item.rowId) {
        throw FileDatabaseError(Code::writeFailed, "The record was not read from the database");
    }
    SQLite::Statement statement(m_helper.m_connection->db, kDeleteOne);
    statement.bind(":row", static_cast<std::int64_t>(*item.rowId));
    statement.exec();
}

std::vector<FileItem> RealmHelper::allItems() const {
    std::lock_guard lock(m_mutex);
    try {
        SQLite::Statement select(m_connection->db, kSelectAll);
        std::vector<FileItem> items;
        while (select.executeStep()) {
            FileItem item = m_connection->openRecord(blobOf(select.getColumn(1)));
            item.rowId = select.getColumn(0).getInt64();
            items.push_back(std::move(item));
        }
        return items;
    } catch (const SQLite::Exception& error) {
        throw FileDatabaseError(Code::readFailed, error.what());
    }
}

}  // namespace cofferix
