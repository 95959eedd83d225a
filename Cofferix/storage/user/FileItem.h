#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace cofferix {

// One listed file or folder of a cloud locker, as its file database keeps it. A new record has
// empty texts and size 0; there is no primary key, so two records may carry equal values.
struct FileItem {
    QString id;
    QString name;
    std::int64_t size = 0;
    QString type;
    QString state;
    QString icon;
    // The database row of a record read back, which is how the write blocks name it; none for a
    // record that was not read from the database.
    std::optional<std::int64_t> rowId;

    // The six fields, not the row.
    friend bool operator==(const FileItem& a, const FileItem& b) {
        return a.id == b.id && a.name == b.name && a.size == b.size && a.type == b.type &&
               a.state == b.state && a.icon == b.icon;
    }
};

}  // namespace cofferix
