#include "storage/records/CloudFileModel.h"

#include <QVariant>

namespace cofferix {

QJsonObject CloudFileModel::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("mtime"), static_cast<qint64>(mtime)}};
    if (isSyncing) {
        object.insert(QStringLiteral("isSyncing"), *isSyncing);
    }
    if (lockerId) {
        object.insert(QStringLiteral("lockerId"), *lockerId);
    }
    return object;
}

std::optional<CloudFileModel> CloudFileModel::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue isSyncing = object.value(QStringLiteral("isSyncing"));
    const QVariant mtime = object.value(QStringLiteral("mtime")).toVariant();
    const QJsonValue lockerId = object.value(QStringLiteral("lockerId"));
    if (!id.isString() || !name.isString() ||
        !(isSyncing.isUndefined() || isSyncing.isNull() || isSyncing.isBool()) ||
        mtime.userType() != QMetaType::LongLong ||
        !(lockerId.isUndefined() || lockerId.isNull() || lockerId.isString())) {
        return std::nullopt;
    }
    return CloudFileModel{id.toString(), name.toString(),
                          isSyncing.isBool() ? std::optional(isSyncing.toBool()) : std::nullopt,
                          mtime.toLongLong(),
                          lockerId.isString() ? std::optional(lockerId.toString()) : std::nullopt};
}

}  // namespace cofferix
