#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace cofferix {

// One file of a cloud locker's list of onloaded or offloaded files.
struct CloudFileModel {
    QString id;  // the node identifier
    QString name;
    std::optional<bool> isSyncing;
    std::int64_t mtime = 0;

    // {"id", "name", "isSyncing" (left out when absent), "mtime"}.
    QJsonObject toJson() const;
    // None when a member is missing or of another type.
    static std::optional<CloudFileModel> fromJson(const QJsonObject& object);

    bool operator==(const CloudFileModel&) const = default;
};

}  // namespace cofferix
