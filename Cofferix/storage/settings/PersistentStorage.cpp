#include "storage/settings/PersistentStorage.h"

#include <QDir>
#include <QUrl>
#include <cmath>
#include <limits>

#include "VexoLogger/Logger.h"
#include "storage/settings/SettingsEntry.h"
#include "storage/settings/TextReading.h"

namespace cofferix {
namespace {

const QString kLegacyDefaultLockerURL = QStringLiteral("default_locker_url");

bool isNumber(const QVariant& value) {
    return value.userType() == QMetaType::LongLong || value.userType() == QMetaType::Double;
}

}  // namespace

PersistentStorage::PersistentStorage(SettingsFile file, vexo::Logger& logger)
    : m_file(std::move(file)), m_logger(logger), m_root(m_file.load()) {}

const std::shared_ptr<PersistentStorage>& PersistentStorage::shared() {
    static std::once_flag once;
    static std::shared_ptr<PersistentStorage> store;
    std::call_once(once, [] {
        store = std::make_shared<PersistentStorage>(
            SettingsFile(SettingsFile::defaultFolder(), vexo::appLogger()), vexo::appLogger());
    });
    return store;
}

QVariant PersistentStorage::stored(const QString& key) const {
    return settingsentry::decode(m_root.value(key));
}

void PersistentStorage::store(const QString& key, const QVariant& value) {
    const QJsonObject entry = settingsentry::encode(value);
    if (entry.isEmpty()) {
        m_logger.error("Not storing " + key.toStdString() + ": the value cannot be kept");
        return;
    }
    m_root.insert(key, entry);
}

void PersistentStorage::persist() {
    (void)m_file.save(m_root);
}

template <>
bool PersistentStorage::read<bool>(const QString& key) const {
    const QVariant value = stored(key);
    switch (value.userType()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::LongLong:
            return value.toLongLong() != 0;
        case QMetaType::Double:
            return value.toDouble() != 0.0;
        case QMetaType::QString:
            return textMeansTrue(value.toString());
        default:
            return false;
    }
}

template <>
std::optional<bool> PersistentStorage::read<std::optional<bool>>(const QString& key) const {
    const QVariant value = stored(key);
    if (value.userType() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isNumber(value) && (value.toDouble() == 0.0 || value.toDouble() == 1.0)) {
        return value.toDouble() == 1.0;
    }
    return std::nullopt;
}

template <>
std::int64_t PersistentStorage::read<std::int64_t>(const QString& key) const {
    const QVariant value = stored(key);
    switch (value.userType()) {
        case QMetaType::Bool:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::Double: {
            const double number = std::trunc(value.toDouble());
            constexpr double limit = 9223372036854775808.0;  // 2^63
            return number >= -limit && number < limit ? static_cast<std::int64_t>(number) : 0;
        }
        case QMetaType::QString:
            return value.toString().trimmed().toLongLong();
        default:
            return 0;
    }
}

template <>
std::optional<double> PersistentStorage::read<std::optional<double>>(const QString& key) const {
    const QVariant value = stored(key);
    return isNumber(value) ? std::optional(value.toDouble()) : std::nullopt;
}

template <>
std::optional<std::int64_t> PersistentStorage::read<std::optional<std::int64_t>>(
    const QString& key) const {
    const QVariant value = stored(key);
    if (value.userType() == QMetaType::LongLong) {
        return value.toLongLong();
    }
    if (value.userType() == QMetaType::Double) {
        const double number = value.toDouble();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        if (number == std::trunc(number) && number >= -limit && number < limit) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

template <>
std::optional<QDateTime> PersistentStorage::read<std::optional<QDateTime>>(
    const QString& key) const {
    const QVariant value = stored(key);
    return value.userType() == QMetaType::QDateTime ? std::optional(value.toDateTime())
                                                    : std::nullopt;
}

template <>
std::optional<QByteArray> PersistentStorage::read<std::optional<QByteArray>>(
    const QString& key) const {
    const QVariant value = stored(key);
    return value.userType() == QMetaType::QByteArray ? std::optional(value.toByteArray())
                                                     : std::nullopt;
}

template <>
std::optional<QString> PersistentStorage::read<std::optional<QString>>(const QString& key) const {
    const QVariant value = stored(key);
    switch (value.userType()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::LongLong:
            return QString::number(value.toLongLong());
        case QMetaType::Double:
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        default:
            return std::nullopt;
    }
}

template <>
QStringList PersistentStorage::read<QStringList>(const QString& key) const {
    const QVariant value = stored(key);
    return value.userType() == QMetaType::QStringList ? value.toStringList() : QStringList();
}

template <>
QVariantMap PersistentStorage::read<QVariantMap>(const QString& key) const {
    const QVariant value = stored(key);
    QVariantMap map;
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap entries = value.toMap();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it.value().isValid()) {
                map.insert(it.key(), it.value());
            }
        }
    }
    return map;
}

template <>
std::optional<QUrl> PersistentStorage::read<std::optional<QUrl>>(const QString& key) const {
    const QVariant value = stored(key);
    if (value.userType() == QMetaType::QUrl) {
        return value.toUrl();
    }
    if (value.userType() == QMetaType::QString) {
        // A path: absolute, or from the home folder.
        QString path = value.toString();
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
            path.replace(0, 1, QDir::homePath());
        }
        if (path.startsWith('/')) {
            return QUrl::fromLocalFile(path);
        }
    }
    return std::nullopt;
}

template <>
PerUserMap PersistentStorage::read<PerUserMap>(const QString& key) const {
    const QVariant value = stored(key);
    if (value.userType() != QMetaType::QVariantMap) {
        return {};
    }
    // One value of another type spoils the whole map, as it always has; updateUserEntry keeps
    // the other users' entries all the same.
    PerUserMap map;
    const QVariantMap entries = value.toMap();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.value().userType() != QMetaType::QByteArray) {
            return {};
        }
        map.insert(it.key(), it.value().toByteArray());
    }
    return map;
}

void PersistentStorage::updateUserEntry(
    DefaultsKey<PerUserMap> key, const QString& userId,
    const std::function<void(std::optional<QByteArray>&)>& change) {
    std::lock_guard lock(m_mutex);
    const QString name = storedKeyString(key.key);
    const QVariant value = stored(name);
    PerUserMap map;
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap entries = value.toMap();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it.value().userType() == QMetaType::QByteArray) {
                map.insert(it.key(), it.value().toByteArray());
            }
        }
    }
    std::optional<QByteArray> entry =
        map.contains(userId) ? std::optional(map.value(userId)) : std::nullopt;
    change(entry);
    if (entry) {
        map.insert(userId, *entry);
    } else {
        map.remove(userId);
    }
    write(name, map);
    persist();
}

bool PersistentStorage::hasStoredValue(StoredKey key) const {
    std::lock_guard lock(m_mutex);
    return m_root.contains(storedKeyString(key));
}

bool PersistentStorage::shouldShowFileExtension() const {
    return get(defaultsKeys::shouldShowFileExtension).value_or(showsFileExtensionsByDefault);
}

void PersistentStorage::setShouldShowFileExtension(std::optional<bool> show) {
    set(defaultsKeys::shouldShowFileExtension, show);
}

void PersistentStorage::updateShouldShowFileExtension(
    const std::function<void(std::optional<bool>&)>& change) {
    update(defaultsKeys::shouldShowFileExtension, change);
}

void PersistentStorage::removeSignedOutUserSettings() {
    static constexpr StoredKey removed[] = {
        StoredKey::seenNotificationCenterLastSeenDate,
        StoredKey::seenNotificationCenterMessages,
        StoredKey::notificationCenterMessagesFilters,
        StoredKey::currentUserData,
        StoredKey::currentUserKeychainData,
        StoredKey::currentUserIdentityData,
        StoredKey::currentUserServices,
        StoredKey::userStartedMigrationFlow,
        StoredKey::showDeleteUserFromShareConfirmation,
    };
    std::lock_guard lock(m_mutex);
    for (const StoredKey key : removed) {
        m_root.remove(storedKeyString(key));
    }
    write(storedKeyString(StoredKey::allowChoosingOldLocker), true);
    persist();
}

std::optional<QUrl> PersistentStorage::legacyDefaultLockerURL() const {
    std::lock_guard lock(m_mutex);
    return read<std::optional<QUrl>>(kLegacyDefaultLockerURL);
}

void PersistentStorage::removeLegacyDefaultLockerURL() {
    std::lock_guard lock(m_mutex);
    m_root.remove(kLegacyDefaultLockerURL);
    persist();
}

rx::Observable<std::optional<QByteArray>> PersistentStorage::storeDataObservable(
    std::optional<QByteArray> data, StoredKey key) {
    return rx::Observable<std::optional<QByteArray>>::create(
        [weak = weak_from_this(), data = std::move(data),
         key](rx::Observer<std::optional<QByteArray>> observer) {
            if (const auto strong = weak.lock()) {
                strong->set(DefaultsKey<std::optional<QByteArray>>{key}, data);
            }
            observer.onNext(data);
            observer.onCompleted();
        });
}

#define CX_STORAGE_PART(Type, getter, setter, updater, member)                  \
    Type PersistentStorage::getter() const {                                    \
        std::lock_guard lock(m_mutex);                                          \
        return member;                                                          \
    }                                                                           \
    void PersistentStorage::setter(Type part) {                                 \
        std::lock_guard lock(m_mutex);                                          \
        member = std::move(part);                                               \
    }                                                                           \
    void PersistentStorage::updater(const std::function<void(Type&)>& change) { \
        std::lock_guard lock(m_mutex);                                          \
        change(member);                                                         \
    }

CX_STORAGE_PART(std::shared_ptr<EncryptedUserSettingsStorage>, userSettings, setUserSettings,
                updateUserSettings, m_userSettings)
CX_STORAGE_PART(std::optional<CreatedLockerDataStorage>, lockerDataStorage, setLockerDataStorage,
                updateLockerDataStorage, m_lockerDataStorage)
CX_STORAGE_PART(std::shared_ptr<LockerSyncMetadataStorage>, syncMetadataStorage,
                setSyncMetadataStorage, updateSyncMetadataStorage, m_syncMetadataStorage)
CX_STORAGE_PART(std::shared_ptr<CloudFilesListHandler>, cloudFilesListHandler,
                setCloudFilesListHandler, updateCloudFilesListHandler, m_cloudFilesListHandler)

#undef CX_STORAGE_PART

}  // namespace cofferix
