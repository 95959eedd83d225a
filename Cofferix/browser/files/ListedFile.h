#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace cofferix {

// One entry of a locker listing as the sync runner makes it from the core's file record: `name`
// is the path relative to the locker's mount point, `type` one of "file", "directory",
// "symlink", "unsupported", "unknown" (another text is kept as given).
struct ListedFile {
    std::optional<QString> id;
    QString name;
    std::optional<std::int64_t> size;
    QString type;
    std::optional<QString> icon;
    bool isOffloaded = false;

    // Keys "id", "name", "size", "type", "icon", "isOffloaded"; an absent optional is left out.
    QJsonObject toJson() const;
    // None when a required key is missing or a value has the wrong kind.
    static std::optional<ListedFile> fromJson(const QJsonObject& object);

    friend bool operator==(const ListedFile&, const ListedFile&) = default;
};

}  // namespace cofferix
