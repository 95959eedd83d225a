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
    // The locker the file lies in, its uuid in lower case; none in entries stored without it,
    // which belong to every locker of the user.
    std::optional<QString> lockerId;

    // {"id", "name", "isSyncing", "mtime", "lockerId"}, the optional members left out when absent.
    QJsonObject toJson() const;
    // None when a member is missing or of another type.
    static std::optional<CloudFileModel> fromJson(const QJsonObject& object);

    bool operator==(const CloudFileModel&) const = default;
};

}  // namespace cofferix
