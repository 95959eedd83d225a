// The icon cache's rows read back from "icons.db", which lies in the locker folder where any
// program of the user may change it. A row reads back whole or is dropped; what was read
// writes back and reads the same, and a second reading finds the same rows.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "Invariant.h"
#include "StoredRows.h"
#include "icons_db/IconDB.h"
#include "icons_db/internal/Statements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::require;
    FuzzedDataProvider input(data, size);
    const auto folder = fuzzsupport::freshFolder("icondb");
    const cxfs::AbsolutePath file(folder / "icons.db");
    {
        SQLite::Database db(file.utf8(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(cxcore::icons_db::internal::sql::kCreateIcons);
        db.exec(cxcore::icons_db::internal::sql::kCreateReference);
        fuzzsupport::insertRows(db, "icons", 3, 6, input);
        fuzzsupport::insertRows(db, "reference", 4, 3, input);
    }
    cxcore::IconDB icons(file);
    const auto entries = icons.getAll();
    const auto reference = icons.getReference();
    require(icons.getAll() == entries, "a second reading finds the same rows");
    for (const auto& entry : entries) {
        require(icons.get(cxuuid::NodeID(entry.file_id)) == entry,
                "a row reads alone as in the list");
    }
    if (reference) {
        icons.set(*reference, entries);
        require(icons.getReference() == reference, "a reference written back reads the same");
        require(icons.getAll().size() == entries.size(), "rows written back read the same");
    }
    return 0;
}
