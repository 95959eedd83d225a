/*
 * Turns the metadata document of a first-generation file into the values needed to decrypt its
 * content. The outer JSON holds RSA-wrapped AES-128 keys; the one whose index the file names opens
 * the encrypted part, which is Base64 of a second JSON document. The content's IV and tag come
 * from the outer document, its key and names from the inner one. Missing or mistyped members read
 * as empty or zero, so a damaged document fails at a later check, not where it is read.
 */
#include "FileMetadataV1.h"

#include <fmt/format.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>

#include "LockerV1Error.h"
#include "QtBytes.h"
#include "cxcrypto/AesGcm.h"
#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Rsa.h"
#include "cxexception/CxException.h"

namespace cxcore {

namespace {

constexpr int kSeparatorLength = 4;
// A 16-byte IV takes 24 Base64 characters: five full groups of four for 15 bytes and a padded
// group for the last.
constexpr int kIvTextLength = 24;
constexpr int kMinEncryptedLength = kSeparatorLength + kIvTextLength;
const QString kSeparator = QStringLiteral("fA==");

void wipe(QByteArray& bytes) {
    // Calling data() on a shared QByteArray would first make a private copy and wipe only that. A
    // shared buffer is therefore left to its last owner, whose wipe finds it detached.
    if (!bytes.isEmpty() && bytes.isDetached()) {
        cxcrypto::detail::secureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
}

void wipe(std::vector<std::byte>& bytes) {
    cxcrypto::detail::secureZero(bytes.data(), bytes.size());
}

std::span<const std::byte> view(const QByteArray& bytes) {
    return {reinterpret_cast<const std::byte*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// A whole number in int range; anything else (text, fractions, numbers out of range) is the
// default, without the out-of-range conversion a plain cast would make.
std::int32_t readInt(const QJsonValue& value, std::int32_t fallback) {
    if (!value.isDouble()) {
        return fallback;
    }
    const double number = value.toDouble();
    // Both limits are exact as doubles: 2147483647 is accepted, while 2147483648 and 1.5 give the
    // fallback.
    if (std::trunc(number) != number || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return fallback;
    }
    return static_cast<std::int32_t>(number);
}

QByteArray lenientBase64(const QJsonValue& value) {
    // Characters outside the Base64 alphabet are skipped, and a value that is not a string becomes
    // an empty array, so this never reports an error.
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// Nothing when the text is not Base64.
std::optional<QByteArray> strictBase64(const QString& text) {
    auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        return std::nullopt;
    }
    return std::move(result.decoded);
}

// Every member of "metadataKeys" that opens with the RSA key, by its index; of two names with
// one number the first in name order wins. Members that do not open are left out silently.
std::map<std::int32_t, cxcrypto::Aes128Key> openMetadataKeys(
    const QJsonObject& wrappedKeys, const std::vector<std::byte>& rsaPrivateKeyPem) {
    std::map<std::int32_t, cxcrypto::Aes128Key> keys;
    for (auto it = wrappedKeys.constBegin(); it != wrappedKeys.constEnd(); ++it) {
        const QByteArray wrapped = lenientBase64(it.value());
        std::vector<std::byte> plain;
        try {
            plain = cxcrypto::rsa::decrypt(rsaPrivateKeyPem, view(wrapped));
        } catch (const cxexception::CxException&) {
            // `plain` is still empty here, so there is nothing to wipe.
            continue;
        }
        if (plain.size() == cxcrypto::Aes128Key::kSize) {
            // The names "01" and "1" both give index 1; "01" sorts first and try_emplace keeps its
            // key. A name that is not a number gives 0, the same index a missing "metadataKey"
            // falls back to.
            keys.try_emplace(it.key().toInt(nullptr, 10), cxcrypto::Aes128Key::fromBytes(plain));
        }
        wipe(plain);
    }
    return keys;
}

// The plain text of "file"."encrypted": ciphertext and tag in Base64, "fA==", the IV in Base64.
std::vector<std::byte> decryptMetadataText(const QString& encrypted,
                                           const cxcrypto::Aes128Key& key) {
    const int length = encrypted.size();
    if (length < kMinEncryptedLength) {
        legacy::fail(fmt::format("Encrypted metadata is too short. Size: {}, expected: {}", length,
                                 kMinEncryptedLength));
    }
    // Offsets count from the end. In a text of 100 characters the ciphertext and tag take 0 to 71,
    // the separator 72 to 75 and the IV 76 to 99.
    if (encrypted.mid(length - kMinEncryptedLength, kSeparatorLength) != kSeparator) {
        legacy::fail("Encrypted metadata separator is not found at expected offset");
    }
    const auto blob = strictBase64(encrypted.left(length - kMinEncryptedLength));
    const auto iv = strictBase64(encrypted.right(kIvTextLength));
    if (!blob || !iv) {
        legacy::fail("Failed to decode ciphertext, iv and tag");
    }
    const auto tagSize = static_cast<int>(cxcrypto::aesgcm::Tag{}.size());
    // A text of exactly 28 characters leaves an empty blob, which decodes without error and is
    // stopped here.
    if (blob->size() < tagSize) {
        // A tag cut short is never checked as a shorter tag.
        throw cxcrypto::CryptoException(cxcrypto::CryptoException::AesDecryptionFailed,
                                        "Failed to authenticate AES128 decrypted plain text");
    }
    // The tag is the last 16 bytes of the blob: 72 Base64 characters without padding give 54
    // bytes, 38 of ciphertext and 16 of tag.
    cxcrypto::aesgcm::DataTagPair input{utils::toBytes(blob->left(blob->size() - tagSize)),
                                        utils::toArray<16>(blob->right(tagSize))};
    return cxcrypto::aesgcm::decrypt128(key, view(*iv), input);
}

}  // namespace

FileMetadataV1::~FileMetadataV1() {
    // Also runs for moved-from objects and during unwinding; an empty or shared key is skipped by
    // `wipe`.
    wipe(key);
}

FileMetadataV1 FileMetadataV1::decrypt(const QByteArray& document,
                                       const std::vector<std::byte>& rsaPrivateKeyPem) {
    // Empty or malformed input gives a null document and from it empty objects, so it ends below
    // as "No metadata keys could be decrypted".
    const QJsonObject root = QJsonDocument::fromJson(document).object();
    const QJsonObject wrappedKeys = root.value(QStringLiteral("metadata"))
                                        .toObject()
                                        .value(QStringLiteral("metadataKeys"))
                                        .toObject();
    const QJsonObject file = root.value(QStringLiteral("file")).toObject();

    FileMetadataV1 metadata;
    metadata.metadataKey = readInt(file.value(QStringLiteral("metadataKey")), 0);
    metadata.authenticationTag = lenientBase64(file.value(QStringLiteral("authenticationTag")));
    metadata.initializationVector =
        lenientBase64(file.value(QStringLiteral("initializationVector")));

    const auto keys = openMetadataKeys(wrappedKeys, rsaPrivateKeyPem);
    if (keys.empty()) {
        legacy::fail("No metadata keys could be decrypted");
    }
    const auto selected = keys.find(metadata.metadataKey);
    if (selected == keys.end()) {
        legacy::fail("Key to decrypt metadata not found");
    }

    std::vector<std::byte> plainText =
        decryptMetadataText(file.value(QStringLiteral("encrypted")).toString(), selected->second);
    // The decrypted text is itself Base64, so it is decoded once more before it is JSON.
    QByteArray json = QByteArray::fromBase64(utils::fromBytes(plainText));
    wipe(plainText);
    const QJsonDocument decrypted = QJsonDocument::fromJson(json);
    // Both buffers held the content key in readable form. They are wiped before the checks below,
    // because `fail` throws.
    wipe(json);
    if (decrypted.isNull()) {
        legacy::fail("Failed to parse decrypted metadata JSON");
    }
    const QJsonObject fields = decrypted.object();
    // An array at the top level also lands here, since object() then returns an empty object.
    if (fields.isEmpty()) {
        legacy::fail("Failed to convert decrypted metadata JSON to object");
    }

    metadata.originalFilename = fields.value(QStringLiteral("originalFilename")).toString();
    metadata.encryptedFilename = fields.value(QStringLiteral("encryptedFilename")).toString();
    metadata.mimetype = fields.value(QStringLiteral("mimetype")).toString().toUtf8();
    // The length is not checked here; `decryptLockerV1File` passes these bytes to
    // Aes128Key::fromBytes, which raises the error for a wrong length.
    metadata.key = lenientBase64(fields.value(QStringLiteral("key")));
    metadata.version = readInt(fields.value(QStringLiteral("version")), 0);
    return metadata;
}

}  // namespace cxcore
