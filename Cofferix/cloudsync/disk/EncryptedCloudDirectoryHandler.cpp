/*
 * Finds a user's folder by trying to open each name in the cloud root with the key, and makes a
 * new one when no name matches. The search has to come first: sealing uses a fresh nonce, so the
 * name of an existing folder cannot be computed again from the user id.
 */
#include "cloudsync/disk/EncryptedCloudDirectoryHandler.h"

#include <QDir>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "common/HexEncoding.h"
#include "storage/user/UserEntryCipher.h"

namespace cofferix {

EncryptedCloudDirectoryHandler::EncryptedCloudDirectoryHandler(
    CloudDirectoryProvider& directoryProvider, CryptoToolbox toolbox)
    : m_directoryProvider(directoryProvider), m_toolbox(std::move(toolbox)) {}

std::optional<QUrl> EncryptedCloudDirectoryHandler::encryptedDirectoryURL(
    const QString& userId, const CXSecretBytes& secretKey) {
    const QDir root(m_directoryProvider.cloudRoot());
    const QByteArray id = userId.toUtf8();
    for (const QString& name : root.entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::optional<std::vector<std::uint8_t>> sealed = fromHexString(name.toStdString());
        // Passing this test is not enough: a decimal name such as "1234" consists of hexadecimal
        // digits too, so the name must also open under the key.
        if (!sealed) {
            continue;
        }
        const QByteArray entry(reinterpret_cast<const char*>(sealed->data()),
                               static_cast<int>(sealed->size()));
        const std::optional<CXSecretBytes> plain =
            UserEntryCipher::open(m_toolbox, secretKey, entry);
        // The sizes are compared first because std::equal takes no end for the id and would read
        // past it if the opened text were longer.
        if (plain && plain->size() == static_cast<std::size_t>(id.size()) &&
            std::equal(plain->bytes().begin(), plain->bytes().end(), id.constData(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
            return QUrl::fromLocalFile(root.filePath(name));
        }
    }
    const std::optional<QByteArray> sealed =
        UserEntryCipher::seal(m_toolbox, secretKey, byteSpan(id));
    if (!sealed) {
        return std::nullopt;
    }
    const QString name = QString::fromStdString(hexEncodedString(byteSpan(*sealed)));
    (void)QDir().mkpath(root.filePath(name));
    return QUrl::fromLocalFile(root.filePath(name));
}

}  // namespace cofferix
