#include "storage/user/UserEntryCipher.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariantMap>
#include <limits>
#include <utility>

#include "storage/settings/PersistentStorage.h"

namespace cofferix {

std::span<const std::uint8_t> byteSpan(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

QJsonArray entryJsonArray(const CXSecretBytes& plain) {
    const QByteArray json(reinterpret_cast<const char*>(plain.bytes().data()),
                          static_cast<int>(plain.size()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        throw EntryContentError("the stored list is not a JSON array");
    }
    return document.array();
}

UserEntryCipher::UserEntryCipher(std::shared_ptr<PersistentStorage> storage,
                                 DefaultsKey<PerUserMap> key, CryptoToolbox toolbox)
    : m_storage(std::move(storage)), m_key(key), m_toolbox(std::move(toolbox)) {}

CXSecretBytes UserEntryCipher::entryKey(const CXSecretBytes& identitySecretKey) const {
    return m_toolbox.convertEd25519SecretKeyToCurve25519(identitySecretKey);
}

std::optional<CXSecretBytes> UserEntryCipher::read(const QString& userId,
                                                   const CXSecretBytes& entryKey,
                                                   MapReading reading) const {
    std::optional<QByteArray> entry;
    if (reading == MapReading::perUserMap) {
        const PerUserMap map = m_storage->get(m_key);
        if (map.contains(userId)) {
            entry = map.value(userId);
        }
    } else {
        const QVariant value = m_storage->get(DefaultsKey<QVariantMap>{m_key.key}).value(userId);
        if (value.userType() == QMetaType::QByteArray) {
            entry = value.toByteArray();
        }
    }
    if (!entry) {
        return std::nullopt;
    }
    return open(entryKey, *entry);
}

bool UserEntryCipher::write(const QString& userId, const CXSecretBytes& entryKey,
                            std::span<const std::uint8_t> plain) const {
    std::optional<QByteArray> sealed = seal(entryKey, plain);
    if (!sealed) {
        return false;
    }
    m_storage->updateUserEntry(
        m_key, userId, [&](std::optional<QByteArray>& entry) { entry = std::move(sealed); });
    return true;
}

std::optional<QByteArray> UserEntryCipher::seal(const CXSecretBytes& entryKey,
                                                std::span<const std::uint8_t> plain) const {
    return seal(m_toolbox, entryKey, plain);
}

std::optional<CXSecretBytes> UserEntryCipher::open(const CXSecretBytes& entryKey,
                                                   const QByteArray& entry) const {
    return open(m_toolbox, entryKey, entry);
}

std::optional<QByteArray> UserEntryCipher::seal(const CryptoToolbox& toolbox,
                                                const CXSecretBytes& entryKey,
                                                std::span<const std::uint8_t> plain) {
    auto sealed = toolbox.core().encryptXChaCha20(entryKey, plain);
    if (!sealed.ok() ||
        sealed.value().size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const auto& bytes = sealed.value();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::optional<CXSecretBytes> UserEntryCipher::open(const CryptoToolbox& toolbox,
                                                   const CXSecretBytes& entryKey,
                                                   const QByteArray& entry) {
    auto plain = toolbox.core().decryptXChaCha20(entryKey, byteSpan(entry));
    if (!plain.ok()) {
        return std::nullopt;
    }
    return std::move(plain).value();
}

}  // namespace cofferix
