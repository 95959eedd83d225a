/*
 * Opens the two stored forms of the cloud keys and parses the plaintext into a record. The stream
 * methods pass a free function to logged(), which runs it at subscription and turns an exception
 * into a log line and a stream error. decrypted() and opened() call the same free functions
 * directly, so they throw to their caller and log nothing here. Both forms need the identity
 * public key, whose length identityKey() checks.
 */
#include "identity/cloudkeys/DecryptCloudKeys.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "identity/cloudkeys/CloudKeysForms.h"

namespace cofferix {
namespace {

constexpr const char* kDecryptFunction = "decryptCloudKeys(publicKey:legacyCloudKeys:)";

// One record from `make`, logged as `form` succeeding or failing.
template <class Make>
rx::Observable<CloudKeys> logged(vexo::Logger& logger, const std::string& form, Make make) {
    // make is copied into the stream and runs anew for each subscription. The logger is held by
    // reference and must outlive the stream.
    return rx::Observable<CloudKeys>::create([&logger, form,
                                              make](rx::Observer<CloudKeys> observer) {
        // Declared outside the try so that onNext can run after it: an exception from an observer
        // is then not logged as a failed decryption.
        CloudKeys keys;
        try {
            keys = make();
        } catch (...) {
            const auto error = std::current_exception();
            logger.error(
                "Clould keys: decryption of " + form + " failed " + describeCloudKeysError(error),
                vexo::LogCall{.function = kDecryptFunction});
            observer.onError(error);
            return;
        }
        logger.info("Clould keys: decryption of " + form + " success",
                    vexo::LogCall{.function = kDecryptFunction});
        observer.onNext(keys);
        observer.onCompleted();
    });
}

// The identity public key's 32 bytes; convertToBinFailed, failedToDecryptMessage.
CryptoToolbox::Bytes identityKey(const CryptoToolbox& toolbox, const std::string& publicKey) {
    CryptoToolbox::Bytes key = toolbox.decodeOrThrow(publicKey, CXBase64Variant::standard);
    // Compares decoded bytes, not characters: 32 bytes are 44 characters of padded base64, and a
    // text that decodes to 31 bytes is refused here.
    if (key.size() != kIdentityKeySize) {
        throw CommonError::failedToDecryptMessage();
    }
    return key;
}

CloudKeys decryptedWith(const CryptoToolbox& toolbox, const std::string& publicKey,
                        const std::string& value) {
    // The stored value is in URL-safe base64 and the public key in the standard alphabet, so the
    // two variants cannot be swapped. The value is decoded first; if both texts are malformed, its
    // error is the one reported.
    const CryptoToolbox::Bytes message = toolbox.decodeOrThrow(value, CXBase64Variant::urlSafe);
    const CXSecretBytes key(identityKey(toolbox, publicKey));
    auto plain = toolbox.core().decryptXChaCha20(key, message);
    if (!plain.ok()) {
        throw CommonError::failedToDecryptMessage();
    }
    return cloudKeysFromPlaintext(plain.value());
}

CloudKeys openedWith(const CryptoToolbox& toolbox, const std::string& publicKey,
                     const CXSecretBytes& secretKey, const std::string& value) {
    const CryptoToolbox::Bytes key = identityKey(toolbox, publicKey);
    return cloudKeysFromPlaintext(toolbox.openSealedBoxWithSigningKeys(value, secretKey, key));
}

}  // namespace

DecryptCloudKeys::DecryptCloudKeys(std::shared_ptr<const CryptoToolbox> toolbox,
                                   vexo::Logger& logger)
    : m_toolbox(std::move(toolbox)), m_logger(logger) {}

rx::Observable<CloudKeys> DecryptCloudKeys::decryptCloudKeys(
    const std::string& publicKey, const api::StorageValue& legacyCloudKeys) {
    // The lambda takes copies because the arguments may be gone by the time of subscription; its
    // share of the toolbox keeps that alive even if this object is destroyed.
    return logged(m_logger, "cloud_keys_v2",
                  [toolbox = m_toolbox, publicKey, value = legacyCloudKeys.value] {
                      return decryptedWith(*toolbox, publicKey, value);
                  });
}

rx::Observable<CloudKeys> DecryptCloudKeys::openSealedCloudKeys(
    const std::string& publicKey, const CXSecretBytes& secretKey,
    const api::StorageValue& sealedCloudKeys) {
    return logged(m_logger, std::string(kCloudKeysSealedKey),
                  [toolbox = m_toolbox, publicKey, secretKey, value = sealedCloudKeys.value] {
                      return openedWith(*toolbox, publicKey, secretKey, value);
                  });
}

CloudKeys DecryptCloudKeys::decrypted(const std::string& publicKey,
                                      const std::string& value) const {
    return decryptedWith(*m_toolbox, publicKey, value);
}

CloudKeys DecryptCloudKeys::opened(const std::string& publicKey, const CXSecretBytes& secretKey,
                                   const std::string& value) const {
    return openedWith(*m_toolbox, publicKey, secretKey, value);
}

}  // namespace cofferix
