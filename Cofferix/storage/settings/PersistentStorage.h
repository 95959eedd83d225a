#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "rx/Observable.h"
#include "storage/records/CreatedLockerDataStorage.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class EncryptedUserSettingsStorage;
class LockerSyncMetadataStorage;
class CloudFilesListHandler;

// Whether file names show their extensions while the user has not chosen: Linux file managers
// show them.
inline constexpr bool showsFileExtensionsByDefault = true;

// The application's one store of local settings, kept in the settings file. The file is read at
// the first use; every write reaches the file at once. Reading never fails: a missing key, or a
// value of another type, reads as the accessor's absent value; writes report no result (a failed
// write is logged and the value is kept in memory).
// Every member is safe from any thread; one mutex serialises them. The functions given to the
// update operations run under that mutex and must not call the store.
class PersistentStorage : public std::enable_shared_from_this<PersistentStorage> {
public:
    PersistentStorage(SettingsFile file, vexo::Logger& logger);
    PersistentStorage(const PersistentStorage&) = delete;
    PersistentStorage& operator=(const PersistentStorage&) = delete;

    // The store of the application, over SettingsFile::defaultFolder(); made at the first call.
    static const std::shared_ptr<PersistentStorage>& shared();

    // Typed access. Writing nothing through an optional type removes the key.
    template <class Value>
    Value get(DefaultsKey<Value> key) const {
        std::lock_guard lock(m_mutex);
        return read<Value>(storedKeyString(key.key));
    }
    template <class Value>
    void set(DefaultsKey<Value> key, const std::type_identity_t<Value>& value) {
        std::lock_guard lock(m_mutex);
        write(storedKeyString(key.key), value);
        persist();
    }
    // Reads, lets `change` change the value, and writes the result back even when unchanged.
    template <class Value>
    void update(DefaultsKey<Value> key,
                const std::function<void(std::type_identity_t<Value>&)>& change) {
        std::lock_guard lock(m_mutex);
        Value value = read<Value>(storedKeyString(key.key));
        change(value);
        write(storedKeyString(key.key), value);
        persist();
    }

    // Changes one user's entry of a per-user map and keeps every other user's entry; values that
    // are not bytes are dropped. `change` sees the user's bytes (none when there are none); none
    // afterwards removes the entry.
    void updateUserEntry(DefaultsKey<PerUserMap> key, const QString& userId,
                         const std::function<void(std::optional<QByteArray>&)>& change);

    // Whether the key holds any value at all, of whatever type.
    bool hasStoredValue(StoredKey key) const;

    // The user's choice, or showsFileExtensionsByDefault.
    bool shouldShowFileExtension() const;
    void setShouldShowFileExtension(std::optional<bool> show);
    void updateShouldShowFileExtension(const std::function<void(std::optional<bool>&)>& change);

    // What sign-out forgets: the notification centre's state, the current user's records, the
    // migration marker and the share-removal question; then allowChoosingOldLocker is true.
    void removeSignedOutUserSettings();

    // The default locker's URL as earlier versions kept it, under "default_locker_url".
    std::optional<QUrl> legacyDefaultLockerURL() const;
    void removeLegacyDefaultLockerURL();

    // Each subscription writes the bytes under the key (none removes it) while the store still
    // exists, then emits the same bytes and completes; it never fails. The stream holds the store
    // weakly: a store not owned by a shared_ptr is never written through it.
    rx::Observable<std::optional<QByteArray>> storeDataObservable(std::optional<QByteArray> data,
                                                                  StoredKey key);

    // The parts other subsystems attach for the signed-in user; the store never calls them.
    // Getters hand out copies of the pointers.
    std::shared_ptr<EncryptedUserSettingsStorage> userSettings() const;
    void setUserSettings(std::shared_ptr<EncryptedUserSettingsStorage> part);
    void updateUserSettings(
        const std::function<void(std::shared_ptr<EncryptedUserSettingsStorage>&)>& change);
    std::optional<CreatedLockerDataStorage> lockerDataStorage() const;
    void setLockerDataStorage(std::optional<CreatedLockerDataStorage> part);
    void updateLockerDataStorage(
        const std::function<void(std::optional<CreatedLockerDataStorage>&)>& change);
    std::shared_ptr<LockerSyncMetadataStorage> syncMetadataStorage() const;
    void setSyncMetadataStorage(std::shared_ptr<LockerSyncMetadataStorage> part);
    void updateSyncMetadataStorage(
        const std::function<void(std::shared_ptr<LockerSyncMetadataStorage>&)>& change);
    std::shared_ptr<CloudFilesListHandler> cloudFilesListHandler() const;
    void setCloudFilesListHandler(std::shared_ptr<CloudFilesListHandler> part);
    void updateCloudFilesListHandler(
        const std::function<void(std::shared_ptr<CloudFilesListHandler>&)>& change);

private:
    QVariant stored(const QString& key) const;
    void store(const QString& key, const QVariant& value);
    void persist();

    template <class Value>
    Value read(const QString& key) const;
    template <class Value>
    void write(const QString& key, const Value& value) {
        if constexpr (requires { value.has_value(); }) {
            if (value) {
                store(key, QVariant::fromValue(*value));
            } else {
                m_root.remove(key);
            }
        } else if constexpr (std::is_same_v<Value, PerUserMap>) {
            QVariantMap map;
            for (auto it = value.begin(); it != value.end(); ++it) {
                map.insert(it.key(), it.value());
            }
            store(key, map);
        } else {
            store(key, QVariant::fromValue(value));
        }
    }

    SettingsFile m_file;
    vexo::Logger& m_logger;
    mutable std::recursive_mutex m_mutex;
    QJsonObject m_root;
    std::shared_ptr<EncryptedUserSettingsStorage> m_userSettings;
    std::optional<CreatedLockerDataStorage> m_lockerDataStorage;
    std::shared_ptr<LockerSyncMetadataStorage> m_syncMetadataStorage;
    std::shared_ptr<CloudFilesListHandler> m_cloudFilesListHandler;
};

template <>
bool PersistentStorage::read<bool>(const QString& key) const;
template <>
std::optional<bool> PersistentStorage::read<std::optional<bool>>(const QString& key) const;
template <>
std::int64_t PersistentStorage::read<std::int64_t>(const QString& key) const;
template <>
std::optional<double> PersistentStorage::read<std::optional<double>>(const QString& key) const;
template <>
std::optional<std::int64_t> PersistentStorage::read<std::optional<std::int64_t>>(
    const QString& key) const;
template <>
std::optional<QDateTime> PersistentStorage::read<std::optional<QDateTime>>(
    const QString& key) const;
template <>
std::optional<QByteArray> PersistentStorage::read<std::optional<QByteArray>>(
    const QString& key) const;
template <>
std::optional<QString> PersistentStorage::read<std::optional<QString>>(const QString& key) const;
template <>
QStringList PersistentStorage::read<QStringList>(const QString& key) const;
template <>
QVariantMap PersistentStorage::read<QVariantMap>(const QString& key) const;
template <>
std::optional<QUrl> PersistentStorage::read<std::optional<QUrl>>(const QString& key) const;
template <>
PerUserMap PersistentStorage::read<PerUserMap>(const QString& key) const;

}  // namespace cofferix
