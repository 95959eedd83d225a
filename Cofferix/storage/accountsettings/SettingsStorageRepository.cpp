/*
 * Keeps the settings list and its option item in memory, with the mutex held for every access.
 * setValue() changes the list through putValue() and then tells the observers, while
 * replaceContent() and clear() tell nobody. cloudKeysValue() builds on value() and turns the
 * stored text into a key in steps, where a failure at any step gives none.
 */
#include "storage/accountsettings/SettingsStorageRepository.h"

#include <QByteArray>
#include <utility>

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "api/records/EnumText.h"
#include "foundation/DependencySet.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/accountsettings/CloudKeys.h"
#include "storage/settings/TextReading.h"

namespace cofferix {
namespace {

// The pointer leads into the list, so use it only while the lock is held and the list unchanged.
// With duplicates the first entry wins, as in putValue().
const api::StorageValue* firstEntry(const api::StorageValues& values, std::string_view key) {
    for (const auto& entry : values) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

SettingsStorageRepository::SettingsStorageRepository(vexo::Logger& logger,
                                                     std::shared_ptr<const CryptoToolbox> toolbox)
    : m_logger(logger), m_toolbox(std::move(toolbox)) {}

std::shared_ptr<SettingsStorageRepository> SettingsStorageRepository::shared() {
    static const auto instance = std::make_shared<SettingsStorageRepository>(
        vexo::appLogger(), std::make_shared<const CryptoToolbox>());
    return instance;
}

api::StorageValues SettingsStorageRepository::storageValues() const {
    std::lock_guard lock(m_mutex);
    return m_storageValues;
}

std::optional<api::LockerItem> SettingsStorageRepository::optionItem() const {
    std::lock_guard lock(m_mutex);
    return m_optionItem;
}

std::optional<std::string> SettingsStorageRepository::value(api::StorageValueKey key) const {
    std::lock_guard lock(m_mutex);
    if (const auto* entry = firstEntry(m_storageValues, api::rawText(key))) {
        // Copied out before the lock is released.
        return entry->value;
    }
    return std::nullopt;
}

void SettingsStorageRepository::setValue(const std::string& value, api::StorageValueKey key) {
    const std::string raw(api::rawText(key));
    std::vector<std::shared_ptr<SettingsStorageRepositoryObserver>> observers;
    {
        std::lock_guard lock(m_mutex);
        putValue(m_storageValues, raw, value);
        // Taken under the same lock as the change, so an observer added later is not told of it.
        // The copied pointers keep the observers alive during the calls, even if clear() runs
        // meanwhile.
        observers = m_settingsObservers;
    }
    for (const auto& observer : observers) {
        observer->storageValueDidChange(raw, value);
    }
}

std::optional<CXSecretBytes> SettingsStorageRepository::cloudKeysValue(bool isPrivate) const {
    // value() locks and unlocks by itself, so this method must not hold the mutex, which is not
    // recursive. The bytes read below point into `text`, which has to outlive the decoding.
    const auto text = value(api::StorageValueKey::cloudKeys);
    if (!text) {
        return std::nullopt;
    }
    // Read in place: no other copy of the private key's text.
    const auto json = QByteArray::fromRawData(text->data(), static_cast<int>(text->size()));
    const auto keys = decode<CloudKeys>(json, true, m_logger);
    if (!keys) {
        return std::nullopt;
    }
    // Standard alphabet only: the keys were always written so.
    auto decoded = m_toolbox->core().base64DecodeSecret(
        isPrivate ? keys->privateKey : CXSecretBytes::fromText(keys->publicKey),
        CXBase64Variant::standard);
    if (!decoded.ok()) {
        return std::nullopt;
    }
    const std::string_view keyText = decoded.value().text();
    // Valid Base64 can still hold bytes that are not text; such a key counts as absent.
    if (!isUtf8(QByteArray::fromRawData(keyText.data(), static_cast<int>(keyText.size())))) {
        return std::nullopt;
    }
    // `keyText` points into `decoded` and must not be used after this move.
    return std::move(decoded).value();
}

void SettingsStorageRepository::addObserver(
    std::shared_ptr<SettingsStorageRepositoryObserver> observer) {
    std::lock_guard lock(m_mutex);
    // No check for duplicates: an observer added twice is told twice. It is held until clear().
    m_settingsObservers.push_back(std::move(observer));
}

void SettingsStorageRepository::replaceContent(api::StorageValues values,
                                               std::optional<api::LockerItem> optionItem) {
    std::lock_guard lock(m_mutex);
    // Observers are left out because they carry changes back to the account service, and this
    // content was loaded, not changed by the user.
    m_storageValues = std::move(values);
    m_optionItem = std::move(optionItem);
}

void SettingsStorageRepository::clear() {
    std::vector<std::shared_ptr<SettingsStorageRepositoryObserver>> observers;
    {
        std::lock_guard lock(m_mutex);
        m_storageValues.clear();
        m_optionItem.reset();
        // Swapped out, not cleared here: an observer's destructor that called back into the
        // repository would wait for a mutex its own thread holds.
        observers.swap(m_settingsObservers);
    }
    // The observers are let go outside the lock: one may hold the last reference to itself.
}

// Later duplicates keep their old value: setting "a" to "9" in a=1, a=2 gives a=9, a=2, and
// readers see 9. Takes no lock; the caller guards the list.
void putValue(api::StorageValues& values, const std::string& key, const std::string& value) {
    for (auto& entry : values) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    values.push_back({key, value});
}

void registerSettingsStorage(DependencySet& set) {
    set.store<SettingsStorageServiceProtocol>(SettingsStorageRepository::shared());
}

}  // namespace cofferix
