// The sync journal's rows read back, from the current journal and through the take-over of a
// first-generation client's journal in the locker folder (where any program of the user may
// have changed it). The first byte picks the way. A row reads back as a whole record, is left
// out, or fails the reading with a core error; the records read agree with each other.

#include <fmt/format.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "Invariant.h"
#include "StoredRows.h"
#include "sync/journal/Journal.h"
#include "sync/migration/JournalMigration.h"

namespace {

using cxsync::journal::Journal;
using fuzzsupport::accepted;
using fuzzsupport::require;

const cxuuid::LockerID kLocker(cxuuid::fromString("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));
const cxuuid::Uuid kUser = cxuuid::fromString("0f8fad5b-d9cb-469f-a165-70867728950e");

void fill(const cxfs::AbsolutePath& file, FuzzedDataProvider& input, bool legacy) {
    { Journal create(file, kLocker); }
    SQLite::Database db(file.utf8(), SQLite::OPEN_READWRITE);
    if (legacy) {
        db.exec("UPDATE version SET major=2, minor=6, patch=5");
    }
    fuzzsupport::insertRows(db, "metadata", 10, 8, input);
    fuzzsupport::insertRows(db, "treemetadatanodes", 10, 6, input);
    fuzzsupport::insertRows(db, "uploadedcache", 7, 4, input);
    fuzzsupport::insertRows(db, "conflicts", 4, 3, input);
    fuzzsupport::insertRows(db, "blacklist", 9, 3, input);
}

void readBack(const Journal& journal) {
    std::vector<cxsync::journal::FileRecord> records;
    if (accepted([&] { records = journal.get_file_records_below_path(cxfs::RelativePath()); })) {
        for (const auto& record : records) {
            std::optional<cxsync::journal::FileRecord> alone;
            if (accepted([&] { alone = journal.get_file_record(record.path); })) {
                // A row stored under another path's hash is not found by its path.
                require(!alone || alone->path == record.path, "a record read by path has it");
            }
        }
    }
    accepted([&] { (void)journal.get_child_file_records(cxfs::RelativePath()); });
    accepted([&] { (void)journal.get_treemetadatanodes(); });
    accepted([&] { (void)journal.getAllUploadedRecords(std::nullopt); });
    std::vector<cxfs::RelativePath> conflicts;
    accepted([&] { conflicts = journal.get_conflict_record_paths(); });
    for (const auto& path : conflicts) {
        accepted([&] { (void)journal.get_conflict_record(path); });
        accepted([&] { (void)journal.get_error_deny_record(path); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool legacy = input.ConsumeBool();
    const auto folder = fuzzsupport::freshFolder("journal");
    if (!legacy) {
        const cxfs::AbsolutePath file(folder / "journal.db");
        fill(file, input, false);
        readBack(Journal(file, kLocker));
        return 0;
    }
    const auto name = cxsync::migration::legacyDbName(
        fmt::format(fmt::runtime(cxsync::migration::kLegacyUnitUrlPattern), 1), kLocker, kUser);
    fill(cxfs::AbsolutePath(folder) / name, input, true);
    std::optional<cxfs::AbsolutePath> migrated;
    if (accepted([&] {
            migrated = cxsync::migration::migrateJournalIfNeeded(cxfs::AbsolutePath(folder),
                                                                 kLocker, kUser);
        }) &&
        migrated) {
        Journal journal(*migrated, kLocker);
        require(journal.getVersion() == Journal::kVersion, "a taken-over journal has the version");
        readBack(journal);
    }
    return 0;
}
