// Saving a locker's list of 10,000 files into its encrypted file database (one sealed blob per
// record, in one transaction), against inserting the same six fields unencrypted into a plain
// SQLite table of a file beside it, measured in the same run. Best of the rounds: the machine is
// shared.
//
// Usage: locker_file_db_save [records (default 10000)]
#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "VexoLogger/Logger.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "storage/user/RealmHelper.h"

namespace {

constexpr int kRounds = 5;

// The list depends on count alone, so both databases store identical records. The index goes into
// id, name and size, which keeps the records distinct: item 7 is node-7-… with size 1007.
std::vector<cofferix::FileItem> fileList(int count) {
    std::vector<cofferix::FileItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cofferix::FileItem item;
        item.id = QStringLiteral("node-%1-8e0c2f6a-1111-4222-8333").arg(i);
        item.name = QStringLiteral("Quarterly report %1 (final version).pdf").arg(i);
        item.size = 1000 + i;
        item.type = QStringLiteral("file");
        item.state = QStringLiteral("synced");
        item.icon = QStringLiteral("pdf");
        items.push_back(std::move(item));
    }
    return items;
}

// Replaces the whole table in one transaction. Without the DELETE, repeated rounds would pile up
// rows and later rounds would work on a larger table than the first.
void plainSave(SQLite::Database& db, const std::vector<cofferix::FileItem>& items) {
    SQLite::Transaction transaction(db);
    db.exec("DELETE FROM file_items");
    SQLite::Statement insert(db,
                             "INSERT INTO file_items (id, name, size, type, state, icon) "
                             "VALUES (:id, :name, :size, :type, :state, :icon)");
    for (const auto& item : items) {
        insert.bind(":id", item.id.toStdString());
        insert.bind(":name", item.name.toStdString());
        insert.bind(":size", static_cast<std::int64_t>(item.size));
        insert.bind(":type", item.type.toStdString());
        insert.bind(":state", item.state.toStdString());
        insert.bind(":icon", item.icon.toStdString());
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset. The old
        // values survive a reset, but the next pass overwrites all six.
        insert.reset();
    }
    // Leaving the scope without this call, for instance through an exception, rolls back the
    // delete and the inserts together.
    transaction.commit();
}

double best(const std::function<void()>& work) {
    return cxbench::bestSeconds(kRounds, work);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const auto items = fileList(count);
    // Declared before both databases, so it is destroyed after them and the folder is removed once
    // they are gone.
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    std::filesystem::create_directory(root / "encrypted");
    std::filesystem::create_directory(root / "plain");

    const auto helper = cofferix::RealmHelper::open(
        root / "encrypted", CXIdentityCrypto::randomBytes(64), vexo::appLogger());
    SQLite::Database plain((root / "plain" / "db.sqlite").string(),
                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    plain.exec(
        "CREATE TABLE file_items (row INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT, name TEXT, "
        "size INTEGER, type TEXT, state TEXT, icon TEXT)");

    // The conversions from QString to std::string happen inside plainSave, so they count towards
    // the reference time.
    const double reference = best([&] { plainSave(plain, items); });
    const double encrypted = best([&] { helper->save(items); });
    // Compares the number of records after the last round, not their fields. Rounds that appended
    // instead of replacing would show up here.
    if (helper->allItems().size() != items.size()) {
        std::fprintf(stderr, "locker_file_db_save: the database does not hold the list\n");
        return 1;
    }
    std::printf("saving a list of %d file records\n", count);
    std::printf("plain SQLite table   %8.2f ms\n", reference * 1e3);
    // The ratio is one of times: 30 ms against 10 ms prints 3.00, so a larger figure means a
    // slower encrypted save.
    std::printf("encrypted database   %8.2f ms   ratio %.2f\n", encrypted * 1e3,
                encrypted / reference);
    return 0;
}
