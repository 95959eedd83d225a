#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/CXCoreSyncResult.h"

namespace cofferix {

// A locker's complete last result, kept in memory only and never written.
struct LockerSyncMetadata {
    QString lockerId;
    CXCoreSyncResult metadata;
};

// A locker's last outcome as it is stored.
struct LockerSyncMetadataDefaults {
    QString lockerId;
    bool success = false;
    std::optional<QString> errorMessage;

    // {"lockerId", "success", "errorMessage"}, the last left out without a message.
    QJsonObject toJson() const;
    // None when "lockerId" or "success" is missing or mistyped, or "errorMessage" is no text.
    static std::optional<LockerSyncMetadataDefaults> fromJson(const QJsonObject& object);

    bool operator==(const LockerSyncMetadataDefaults&) const = default;
};

}  // namespace cofferix
