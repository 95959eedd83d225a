#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cxcore {

// What the metadata block of a first-generation file says about its content. A value type; the
// content key is wiped when the last copy goes.
struct FileMetadataV1 {
    QByteArray key;  // the content key, 16 bytes in a sound file
    QByteArray mimetype;
    QByteArray initializationVector;
    QByteArray authenticationTag;
    QString encryptedFilename;
    QString originalFilename;
    std::int32_t version = 0;
    std::int32_t metadataKey = 0;

    FileMetadataV1() = default;
    FileMetadataV1(const FileMetadataV1&) = default;
    FileMetadataV1(FileMetadataV1&&) = default;
    FileMetadataV1& operator=(const FileMetadataV1&) = default;
    FileMetadataV1& operator=(FileMetadataV1&&) = default;
    ~FileMetadataV1();

    // Reads the uncompressed metadata document with the user's legacy RSA private key (PEM).
    // Raises CxCoreException FailedToDecryptLockerV1File for faults of the document and
    // CryptoException when the encrypted part does not authenticate.
    static FileMetadataV1 decrypt(const QByteArray& document,
                                  const std::vector<std::byte>& rsaPrivateKeyPem);
};

}  // namespace cxcore
