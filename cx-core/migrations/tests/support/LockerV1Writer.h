#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cxcrypto/Rsa.h"

namespace cxtest {

// The user's legacy key pair of every test: RSA-2048, made once per process.
const cxcrypto::rsa::RsaKeyPair& legacyKeys();

// Builds first-generation locker files byte by byte from the format's layout, with a knob for
// every field a test wants wrong. The defaults give a sound file under legacyKeys().
struct LockerV1Writer {
    QByteArray content;
    QByteArray contentKey = QByteArray(16, '\x11');
    QByteArray contentIv = QByteArray(16, '\x22');
    QByteArray metadataKey = QByteArray(16, '\x33');
    QByteArray metadataIv = QByteArray(16, '\x44');

    // The magic text as serialised (a null text is written as Qt writes one).
    QString magic = QStringLiteral("CX01");
    // "metadata"."metadataKeys": member name to value; by default "0" holds metadataKey wrapped
    // with legacyKeys().
    std::optional<std::map<QString, QString>> metadataKeys;
    // "file"."metadataKey"; nothing leaves the member out.
    std::optional<int> metadataKeyIndex = 0;
    // The plain, decrypted metadata document; by default built from the fields below.
    std::optional<QByteArray> decryptedMetadata;
    QString originalFilename = QStringLiteral("report.pdf");
    QString encryptedFilename = QStringLiteral("9f1c2a7e.bin");
    QString mimetype = QStringLiteral("application/pdf");
    int version = 1;
    // "file"."initializationVector" as written; by default contentIv in Base64.
    std::optional<QString> ivText;
    // "file"."encrypted" as written; by default the encryption of decryptedMetadata.
    std::optional<QString> encryptedText;

    // The wrapped form of a key under legacyKeys(), as Base64 text.
    static QString wrap(const QByteArray& key);
    // The file's encrypted metadata text for that plain document.
    QString encryptMetadata(const QByteArray& plainDocument) const;

    QByteArray metadataDocument() const;  // the uncompressed metadata JSON
    QByteArray build() const;             // the whole file

    // The file from its three parts: the magic, the metadata block (Qt's compressed form) as
    // written, and what follows it (content and tag).
    static QByteArray assemble(const QString& magic, const QByteArray& block,
                               const QByteArray& rest);
};

void writeBytes(const std::string& path, const QByteArray& bytes);

}  // namespace cxtest
