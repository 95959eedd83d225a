#include "lockers/records/ContainerConfigOpener.h"

#include <utility>

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "api/records/JsonReader.h"
#include "common/CommonError.h"
#include "common/LowerCased.h"
#include "identity/crypto/CryptoToolbox.h"
#include "lockers/records/ItemContainerConfig.h"

namespace cofferix {
namespace {

// The toolbox hands plaintexts back as Base64 in the alphabet it was asked for.
constexpr CXBase64Variant kPlaintextVariant = CXBase64Variant::standard;

CXSecretBytes standardKeyText(const CryptoToolbox& toolbox, const CXSecretBytes& text) {
    for (const auto variant : {CXBase64Variant::urlSafe, CXBase64Variant::standard}) {
        auto decoded = toolbox.core().base64DecodeSecret(text, variant);
        if (decoded.ok()) {
            return toolbox.core().base64EncodeSecret(decoded.value(), CXBase64Variant::standard);
        }
    }
    return text;
}

}  // namespace

ContainerConfigOpener::ContainerConfigOpener(const CryptoToolbox& toolbox,
                                             std::string userPublicKey, CXSecretBytes userSecretKey)
    : ContainerConfigOpener(toolbox, std::move(userPublicKey), std::move(userSecretKey),
                            decodeLogger()) {}

ContainerConfigOpener::ContainerConfigOpener(const CryptoToolbox& toolbox,
                                             std::string userPublicKey, CXSecretBytes userSecretKey,
                                             vexo::Logger& logger)
    : m_toolbox(&toolbox),
      m_userPublicKey(std::move(userPublicKey)),
      m_userSecretKey(std::move(userSecretKey)),
      m_logger(&logger) {}

template <class T>
T ContainerConfigOpener::decodePlaintext(const CXSecretBytes& base64Plaintext) const {
    auto plain = m_toolbox->core().base64DecodeSecret(base64Plaintext, kPlaintextVariant);
    if (!plain.ok()) {
        throw CommonError::decryptBlobFailed();
    }
    try {
        return api::decodeJson<T>(plain.value().text());
    } catch (const api::DecodingError&) {
        logDecodeFailure(*m_logger, recordName<T>());
        throw CommonError::jsonParsingFailed();
    }
}

ContainerIds ContainerConfigOpener::openContainerIds(const LockerGuid& element) const {
    return decodePlaintext<ContainerIds>(m_toolbox->openSealedBoxBase64(
        element.guid, m_userPublicKey, m_userSecretKey, kPlaintextVariant));
}

FetchedContainerConfig ContainerConfigOpener::openContainerConfig(
    const api::ContainerAndShareInfoConfig& wrapper) const {
    return decodePlaintext<FetchedContainerConfig>(m_toolbox->openSealedBoxBase64(
        wrapper.encryptedContainerConfig, m_userPublicKey, m_userSecretKey, kPlaintextVariant));
}

ContainerKeys ContainerConfigOpener::openContainerKeys(const FetchedContainerConfig& config) const {
    return decodePlaintext<ContainerKeys>(m_toolbox->openAuthenticatedBoxBase64(
        config.containerKeys, config.senderEncryptionPublicKey, m_userSecretKey, config.nonce,
        kPlaintextVariant));
}

std::optional<ConfigVersion> containerConfigVersion(std::string_view text) {
    const bool decimal =
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!decimal) {
        return api::enumFromRaw<ConfigVersion>(text);
    }
    const auto firstNonZero = text.find_first_not_of('0');
    const std::string_view number =
        firstNonZero == std::string_view::npos ? std::string_view("0") : text.substr(firstNonZero);
    return api::enumFromRaw<ConfigVersion>(std::string(number) + ".0.0");
}

FolderItemValue folderItemValue(const CryptoToolbox& toolbox, const FetchedContainerConfig& config,
                                const ContainerKeys& keys, std::string_view configVersionText) {
    FolderItemValue value;
    value.id = lowerCased(config.guid);
    value.keys.encryptionSecretKey = standardKeyText(toolbox, keys.encryptionSecretKey);
    value.keys.signingSecretKey = standardKeyText(toolbox, keys.signingSecretKey);
    value.keys.volumeKey = standardKeyText(toolbox, keys.volumeKey);
    value.configVersion = containerConfigVersion(configVersionText);
    value.cryptoVersion = 1;
    return value;
}

}  // namespace cofferix
