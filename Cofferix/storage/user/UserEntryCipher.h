#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "cxinterface/CXSecretBytes.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/settings/DefaultsKey.h"

namespace cofferix {

class PersistentStorage;

// One user's encrypted entry in a per-user map of the settings: a 24-byte random nonce, then the
// XChaCha20-Poly1305 ciphertext of the plain bytes with its 16-byte tag, no additional data,
// under the X25519 form of the user's 64-byte Ed25519 identity secret key. Every store of
// per-user secrets reads and writes its entries through this one helper. Safe from any thread.
class UserEntryCipher {
public:
    // How a store reads its map: as the per-user map (one value that is not bytes makes the whole
    // map read as empty) or keeping only the values that are bytes.
    enum class MapReading { perUserMap, bytesOnly };

    UserEntryCipher(std::shared_ptr<PersistentStorage> storage, DefaultsKey<PerUserMap> key,
                    CryptoToolbox toolbox = CryptoToolbox());

    // The X25519 secret key of the identity secret key; throws CommonError
    // convertPrivateKeyFailed.
    CXSecretBytes entryKey(const CXSecretBytes& identitySecretKey) const;

    // The user's entry opened with the entry key; none when the map has no entry for the user or
    // the entry does not open (too short, another key, changed bytes).
    std::optional<CXSecretBytes> read(const QString& userId, const CXSecretBytes& entryKey,
                                      MapReading reading) const;

    // Encrypts the plain bytes with a fresh nonce and sets the user's entry, keeping every other
    // user's (one read, change and write of the whole map under the store's lock). False, with
    // nothing written, when the cipher gives no result.
    [[nodiscard]] bool write(const QString& userId, const CXSecretBytes& entryKey,
                             std::span<const std::uint8_t> plain) const;

    // The entry's bytes for the key (nonce, ciphertext, tag), or none when the cipher fails.
    std::optional<QByteArray> seal(const CXSecretBytes& entryKey,
                                   std::span<const std::uint8_t> plain) const;
    std::optional<CXSecretBytes> open(const CXSecretBytes& entryKey, const QByteArray& entry) const;
    // The same form without a store, for other places that keep such bytes.
    static std::optional<QByteArray> seal(const CryptoToolbox& toolbox,
                                          const CXSecretBytes& entryKey,
                                          std::span<const std::uint8_t> plain);
    static std::optional<CXSecretBytes> open(const CryptoToolbox& toolbox,
                                             const CXSecretBytes& entryKey,
                                             const QByteArray& entry);

private:
    std::shared_ptr<PersistentStorage> m_storage;
    DefaultsKey<PerUserMap> m_key;
    CryptoToolbox m_toolbox;
};

// The bytes of a QByteArray, for the cipher.
std::span<const std::uint8_t> byteSpan(const QByteArray& bytes);

// An entry's plain text (or a list to store) that is not what its store keeps; the description
// names no value.
class EntryContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON array of an entry's plain text; EntryContentError for anything else.
QJsonArray entryJsonArray(const CXSecretBytes& plain);

}  // namespace cofferix
