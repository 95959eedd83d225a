/*
 * Runs RealmHelper against SQLite files in a temporary folder: the tests open a database, save
 * lists of FileItem, and read them back through the same helper or a newly opened one. Damage is
 * done behind the helper's back, with direct SQLite connections and plain file writes to db.sqlite
 * and its companions. The next open must then either make an empty database or throw
 * FileDatabaseError with a given code. The fixture holds one random key per test, so openings with
 * m_key reach the earlier content while another key does not.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "storage/user/RealmHelper.h"

namespace userstoretest {
namespace {

namespace fs = std::filesystem;
using cofferix::FileDatabaseError;
using cofferix::FileItem;
using cofferix::RealmHelper;

// The fixed type, state and icon let whole lists be compared with what is read back. The row id is
// left at its default, so these comparisons rely on FileItem equality ignoring it.
FileItem item(const QString& id, const QString& name, std::int64_t size = 0) {
    FileItem made;
    made.id = id;
    made.name = name;
    made.size = size;
    made.type = "file";
    made.state = "synced";
    made.icon = "pdf";
    return made;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& content) {
    // The temporary stream is closed at the end of this statement, so the next step sees the full
    // content. An existing file is replaced, not appended to.
    std::ofstream(path, std::ios::binary) << content;
}

std::string randomText(std::size_t count) {
    const CXSecretBytes random = CXIdentityCrypto::randomBytes(count);
    return std::string(random.text());
}

// Sets or clears the immutable attribute, which even root cannot remove a file past; false where
// the file system or the process cannot.
bool setImmutable(const fs::path& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    long flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Starting from the flags just read changes this one bit and keeps the file's other
        // attributes.
        flags =
            immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~static_cast<long>(FS_IMMUTABLE_FL));
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

QString scratchTemplate() {
    const QString scratch = QString::fromUtf8(CX_TEST_SCRATCH);
    // QTemporaryDir does not create missing parents, so the scratch folder has to exist before the
    // fixture uses the template. The X letters are replaced by random ones, giving each test its
    // own folder.
    QDir().mkpath(scratch);
    return scratch + "/locker-XXXXXX";
}

// A locker's container folder on the root disk (the attribute needs a real file system).
class RealmHelperTest : public ::testing::Test {
public:
    // The order of the member declarations matters: m_folder is built from m_scratch and m_file
    // from m_folder, so moving one above its source would read an unconstructed member.
    RealmHelperTest()
        : m_scratch(scratchTemplate()),
          m_key(CXIdentityCrypto::randomBytes(64)),
          m_folder(m_scratch.path().toStdString()),
          m_file(m_folder / "db.sqlite") {}

    std::shared_ptr<RealmHelper> open(const CXSecretBytes& key) {
        return RealmHelper::open(m_folder, key, m_log.logger());
    }
    std::shared_ptr<RealmHelper> open() { return open(m_key); }
    // The helper is a temporary that is let go when the call returns, so each call makes a new
    // opening.
    std::vector<FileItem> storedWith(const CXSecretBytes& key) { return open(key)->allItems(); }

    QTemporaryDir m_scratch;
    apitest::LogCapture m_log;
    const CXSecretBytes m_key;
    const fs::path m_folder;
    const fs::path m_file;
};

TEST_F(RealmHelperTest, ANewDatabaseHasTheSchemaVersionAndNoRecords) {
    EXPECT_TRUE(open()->allItems().empty());
    SQLite::Database db(m_file.string());
    // This connection is given no key, so the check also relies on the file being readable as
    // ordinary SQLite, with its version in plain sight.
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 2);
}

TEST_F(RealmHelperTest, AnEmptySaveLogsZeroAndEmptiesTheDatabase) {
    auto helper = open();
    helper->save({item("1", "a"), item("2", "b")});
    helper->save({});
    EXPECT_TRUE(helper->allItems().empty());
    EXPECT_EQ(m_log.count("Trying to save 2 files to DB"), 1u);
    EXPECT_EQ(m_log.count("Trying to save 0 files to DB"), 1u);
}

TEST_F(RealmHelperTest, TwoSavesLeaveOnlyTheSecondListAndEqualIdsAreBothKept) {
    // Two fully equal items: storage that was unique by id would return two records here instead
    // of three, and the differing row ids prove that they are separate rows.
    const std::vector<FileItem> second{item("same", "x", 5), item("same", "x", 5), item("3", "c")};
    {
        auto helper = open();
        helper->save({item("1", "a"), item("2", "b")});
        helper->save(second);
    }
    // Read by the next opening, as the next mount does.
    const auto stored = storedWith(m_key);
    EXPECT_EQ(stored, second);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_NE(stored[0].rowId, stored[1].rowId);
}

// One way to spoil a saved database. The name becomes the test's suffix and its printed form; the
// function gets the path of the database file.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DamageCase.
void PrintTo(const DamageCase& row, std::ostream* out) {
    *out << row.name;
}

// The cases go from content that is no database at all to a valid one with a single wrong row.
// Truncation leaves half the file plus 100 bytes: 16384 bytes would become 8292, which is no whole
// number of 4096-byte pages.
const DamageCase kDamages[] = {
    {"RandomBytes", [](const fs::path& file) { writeFile(file, randomText(8192)); }},
    {"Truncated",
     [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2 + 100); }},
    {"OtherSchemaVersion",
     [](const fs::path& file) {
         SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
         // The tables and records stay intact; the version alone differs from the 2 that a new
         // database carries.
         db.exec("PRAGMA user_version = 5");
     }},
    {"ForeignDatabase",
     [](const fs::path& file) {
         // Removing the file first gives a valid SQLite database that has neither the expected
         // tables nor the expected version.
         fs::remove(file);
         SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE notes (text TEXT)");
     }},
    {"CheckRowChanged",
     [](const fs::path& file) {
         SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
         // The schema and version still match here, so the content of the check record is what
         // gives the damage away.
         db.exec("UPDATE check_row SET record = zeroblob(60)");
     }},
};

class DamagedDatabaseTest : public RealmHelperTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDatabaseTest, IsMadeAnewEmptyAndOpens) {
    open()->save({item("1", "a"), item("2", "b")});
    GetParam().damage(m_file);
    writeFile(m_file.string() + "-wal", "left over");
    // A folder with a file inside cannot be removed by a plain single-file delete, so this
    // companion needs a recursive removal.
    fs::create_directory(m_file.string() + "-shm");
    writeFile(m_file.string() + "-shm/inside", "left over");

    auto helper = open();
    EXPECT_TRUE(helper->allItems().empty());
    EXPECT_FALSE(fs::exists(m_file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(m_file.string() + "-shm"));
    helper->save({item("3", "c")});
    EXPECT_EQ(helper->allItems(), std::vector<FileItem>{item("3", "c")});
}

// The generator uses each row's name as the suffix, as in IsMadeAnewEmptyAndOpens/Truncated, so
// names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, DamagedDatabaseTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealmHelperTest, AnotherKeyGivesAFreshEmptyDatabase) {
    open()->save({item("1", "a")});
    // It has the same size as the first key, so the opening gets past the failure that a 32-byte
    // key causes and reaches the mismatch with the stored content.
    const CXSecretBytes other = CXIdentityCrypto::randomBytes(64);
    EXPECT_TRUE(storedWith(other).empty());
    // The old content is gone for the first key too.
    EXPECT_TRUE(storedWith(m_key).empty());
}

TEST_F(RealmHelperTest, ACompanionThatCannotBeRemovedFailsTheOpenAndTheLaterOnesStay) {
    // Random content forces the database to be made anew, which is what starts the removal of the
    // old files.
    writeFile(m_file, randomText(4096));
    // No journal: skipped. The log cannot be removed; the shared memory folder comes after it.
    const fs::path wal = m_file.string() + "-wal";
    const fs::path shm = m_file.string() + "-shm";
    writeFile(wal, "");
    fs::create_directory(shm);
    if (!setImmutable(wal, true)) {
        GTEST_SKIP() << "the immutable attribute cannot be set here";
    }
    std::optional<FileDatabaseError> failure;
    try {
        open();
    } catch (const FileDatabaseError& error) {
        failure = error;
    }
    // The attribute is cleared before any assertion about the result can end the test; otherwise
    // the temporary folder could not be deleted.
    ASSERT_TRUE(setImmutable(wal, false));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), FileDatabaseError::Code::removeFailed);
    EXPECT_NE(std::string(failure->what()).find("db.sqlite-wal"), std::string::npos)
        << failure->what();
    // Removal goes in order and stops at the first failure: the database file is already gone,
    // while the shared memory folder has not been reached.
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(fs::exists(shm));
}

TEST_F(RealmHelperTest, AKeyOfAnotherSizeFailsToOpen) {
    try {
        // The other tests use 64-byte keys. A wrong size is reported as openFailed and does not
        // lead to a fresh database.
        open(CXIdentityCrypto::randomBytes(32));
        FAIL() << "opened";
    } catch (const FileDatabaseError& error) {
        EXPECT_EQ(error.code(), FileDatabaseError::Code::openFailed);
    }
}

TEST_F(RealmHelperTest, NoFileNameIsStoredInTheClear) {
    const std::vector<QString> names{"Tax return 2024.pdf",
                                     QString::fromUtf8("Steuererkl\xc3\xa4rung.docx"),
                                     "passport-scan.png"};
    auto helper = open();
    std::vector<FileItem> items;
    for (const QString& name : names) {
        // The id contains the name as well, so a clear id would be caught along with a clear name.
        items.push_back(item(name + "-id", name));
    }
    helper->save(items);
    // Reads whatever files the folder holds at that moment, including a journal. A non-empty
    // argument replaces the names searched for; an empty one keeps the original list.
    const auto scanFolder = [&](const QString& extra) {
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            const std::string content = readAll(entry.path());
            for (QString name : names) {
                if (!extra.isEmpty()) {
                    name = extra;
                }
                EXPECT_EQ(content.find(name.toUtf8().toStdString()), std::string::npos)
                    << entry.path().filename() << " holds " << name.toStdString();
            }
        }
    };
    // Inside a transaction, while the journal exists, and after it.
    const auto stored = helper->allItems();
    helper->write([&](RealmHelper::Transaction& transaction) {
        // The rename works on an item read back from the database, and the scan runs before the
        // transaction ends, while the old name may still sit in the journal.
        transaction.rename(stored[0], "Secret plan.txt");
        scanFolder({});
    });
    scanFolder({});
    scanFolder("Secret plan.txt");
}

TEST_F(RealmHelperTest, RenameAndDeleteBlocksRunInOneTransaction) {
    auto helper = open();
    helper->save({item("1", "a"), item("2", "b"), item("3", "c")});
    auto stored = helper->allItems();

    helper->write([&](RealmHelper::Transaction& transaction) {
        // The two static functions return blocks that take a transaction, so several can be run
        // inside a single write.
        RealmHelper::renameItemWriteBlock(stored[0], "renamed")(transaction);
        RealmHelper::deleteItemsWriteBlock({stored[1]})(transaction);
    });
    EXPECT_EQ(helper->allItems(), (std::vector<FileItem>{item("1", "renamed"), item("3", "c")}));

    // A block that fails after its rename applies nothing.
    stored = helper->allItems();
    EXPECT_THROW(helper->write([&](RealmHelper::Transaction& transaction) {
        RealmHelper::renameItemWriteBlock(stored[1], "lost")(transaction);
        // This item was never read back from the database, so its deletion throws. The rename
        // before it must then be undone, leaving the item named "c".
        RealmHelper::deleteItemsWriteBlock({item("new", "not read back")})(transaction);
    }),
                 FileDatabaseError);
    EXPECT_EQ(helper->allItems(), (std::vector<FileItem>{item("1", "renamed"), item("3", "c")}));
}

TEST_F(RealmHelperTest, TheObservableSaveReportsAReleasedDatabaseAsSuccess) {
    auto helper = open();
    int values = 0;
    int completions = 0;
    int errors = 0;
    const auto subscribe = [&](const rx::Observable<rx::Unit>& save) {
        save.subscribe([&](const rx::Unit&) { ++values; }, [&](rx::Error) { ++errors; },
                       [&] { ++completions; });
    };
    subscribe(helper->saveObservable({item("1", "a")}));
    EXPECT_EQ(helper->allItems(), std::vector<FileItem>{item("1", "a")});

    // The observable is made while the helper lives but subscribed to after its release. It still
    // gives a value and completes, and "2" is not stored, so creating the observable does not
    // itself save.
    auto released = helper->saveObservable({item("2", "b")});
    helper.reset();
    subscribe(released);
    EXPECT_EQ(values, 2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(storedWith(m_key), std::vector<FileItem>{item("1", "a")});
}

}  // namespace
}  // namespace userstoretest
