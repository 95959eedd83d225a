/*
 * Produces first-generation locker files for tests, along with the RSA key pair they are wrapped
 * under. The build step seals the content, makes the metadata JSON, adds the content's tag to it,
 * compresses it and joins the parts. Each text put into the metadata is either computed from the
 * writer's fields or taken verbatim from an override, so a test can spoil one part while the rest
 * stays consistent.
 */
#include "support/LockerV1Writer.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <span>
#include <stdexcept>

#include "cxcrypto/AesGcm.h"

namespace cxtest {

namespace {

// The span borrows the array's buffer, so the array must outlive it. A temporary passed straight
// into a call is fine, as it lives until the full expression ends.
std::span<const std::byte> view(const QByteArray& bytes) {
    return {reinterpret_cast<const std::byte*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

QByteArray qbytes(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())};
}

cxcrypto::Aes128Key aesKey(const QByteArray& bytes) {
    return cxcrypto::Aes128Key::fromBytes(view(bytes));
}

}  // namespace

// The keys are generated on the first call and the reference stays valid until the process exits,
// so wrapping and unwrapping within one test process use the same pair.
const cxcrypto::rsa::RsaKeyPair& legacyKeys() {
    static const cxcrypto::rsa::RsaKeyPair keys = cxcrypto::rsa::generateKeys();
    return keys;
}

QString LockerV1Writer::wrap(const QByteArray& key) {
    return QString::fromLatin1(
        qbytes(cxcrypto::rsa::encrypt(legacyKeys().publicKey, view(key))).toBase64());
}

// The cipher runs over the Base64 text of the document, not over its raw bytes, and the tag
// follows the ciphertext before both are encoded together. A reader has to undo two layers of
// Base64.
QString LockerV1Writer::encryptMetadata(const QByteArray& plainDocument) const {
    const auto sealed = cxcrypto::aesgcm::encrypt128(aesKey(metadataKey), view(metadataIv),
                                                     view(plainDocument.toBase64()));
    const QByteArray blob = qbytes(sealed.data) + qbytes(sealed.tag);
    return QString::fromLatin1(blob.toBase64() + "fA==" + metadataIv.toBase64());
}

QByteArray LockerV1Writer::metadataDocument() const {
    QByteArray plain = decryptedMetadata.value_or(QByteArray());
    // The test is on the optional and not on the bytes: a document that is set but empty stays
    // empty and is encrypted that way.
    if (!decryptedMetadata) {
        QJsonObject fields;
        fields.insert("originalFilename", originalFilename);
        fields.insert("encryptedFilename", encryptedFilename);
        fields.insert("key", QString::fromLatin1(contentKey.toBase64()));
        fields.insert("mimetype", mimetype);
        fields.insert("version", version);
        plain = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    }

    QJsonObject wrapped;
    if (metadataKeys) {
        for (const auto& [name, value] : *metadataKeys) {
            wrapped.insert(name, value);
        }
    } else {
        wrapped.insert("0", wrap(metadataKey));
    }
    QJsonObject file;
    if (metadataKeyIndex) {
        file.insert("metadataKey", *metadataKeyIndex);
    }
    file.insert("initializationVector", ivText.value_or(QString::fromLatin1(contentIv.toBase64())));
    // The argument of value_or is evaluated even when encryptedText is set, so metadataKey and
    // metadataIv are put to use in either case.
    file.insert("encrypted", encryptedText.value_or(encryptMetadata(plain)));

    QJsonObject root;
    root.insert("metadata", QJsonObject{{"metadataKeys", wrapped}});
    root.insert("file", file);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray LockerV1Writer::build() const {
    const auto sealed =
        cxcrypto::aesgcm::encrypt128(aesKey(contentKey), view(contentIv), view(content));
    QByteArray document = metadataDocument();
    // The authentication tag is also recorded in the metadata; patch it in now that it is known.
    QJsonObject root = QJsonDocument::fromJson(document).object();
    QJsonObject file = root.value("file").toObject();
    file.insert("authenticationTag", QString::fromLatin1(qbytes(sealed.tag).toBase64()));
    root.insert("file", file);
    document = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return assemble(magic, qCompress(document), qbytes(sealed.data) + qbytes(sealed.tag));
}

QByteArray LockerV1Writer::assemble(const QString& magic, const QByteArray& block,
                                    const QByteArray& rest) {
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // QDataStream puts a 32-bit length before each value and writes text as UTF-16: "CX01" takes 4
    // + 8 = 12 bytes. What follows goes out raw, without a length, and so runs to the end of the
    // file.
    stream << magic << block;
    stream.writeRawData(rest.constData(), rest.size());
    return out;
}

void writeBytes(const std::string& path, const QByteArray& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.constData(), bytes.size());
    // A failed open also ends up here, because it sets the stream's fail state and the write then
    // does nothing.
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace cxtest
