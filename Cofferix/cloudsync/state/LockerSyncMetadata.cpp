/*
 * Converts a locker's stored outcome to and from JSON, with both directions sharing the same keys
 * so that they cannot drift apart.
 */
#include "cloudsync/state/LockerSyncMetadata.h"

namespace cofferix {

namespace {

const QString kLockerId = QStringLiteral("lockerId");
const QString kSuccess = QStringLiteral("success");
const QString kErrorMessage = QStringLiteral("errorMessage");

}  // namespace

QJsonObject LockerSyncMetadataDefaults::toJson() const {
    QJsonObject object{{kLockerId, lockerId}, {kSuccess, success}};
    if (errorMessage) {
        object.insert(kErrorMessage, *errorMessage);
    }
    return object;
}

std::optional<LockerSyncMetadataDefaults> LockerSyncMetadataDefaults::fromJson(
    const QJsonObject& object) {
    const QJsonValue id = object.value(kLockerId);
    const QJsonValue success = object.value(kSuccess);
    const QJsonValue message = object.value(kErrorMessage);
    // A missing key reads as undefined, which is neither string nor bool, so one test covers
    // missing and mistyped values. A JSON null message is refused, since it is not undefined.
    if (!id.isString() || !success.isBool() || !(message.isUndefined() || message.isString())) {
        return std::nullopt;
    }
    return LockerSyncMetadataDefaults{
        id.toString(), success.toBool(),
        message.isString() ? std::optional<QString>(message.toString()) : std::nullopt};
}

}  // namespace cofferix
