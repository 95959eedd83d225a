/*
 * Chains two steps into one stream: the password is turned into the stored secret key, then the
 * same password is used to fetch the cloud keys. The key is emitted between the two, so a
 * subscriber can work with it while completion still waits for the second step. An error of the
 * first step reaches the subscriber, while an error of the second is logged and becomes a plain
 * completion.
 */
#include "lockers/list/UnlockService.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "identity/cloudkeys/CloudKeysRetriever.h"
#include "identity/unlock/UnlockErrors.h"

namespace cofferix {
namespace {

// Rethrows the stored error to learn its type, so it must hold an exception. Anything other than a
// CommonError answers false and is logged as a real error.
bool isNoLegacyKeychain(const rx::Error& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common == CommonError::keychainNotFound();
    } catch (...) {
        return false;
    }
}

}  // namespace

UnlockService::UnlockService(
    std::shared_ptr<PrivateKeyDecryptionServiceProtocol> privateKeyDecryptionService,
    std::shared_ptr<CloudKeysRetrieverProtocol> keysRetriever,
    std::shared_ptr<KeychainServiceProtocol> keychainService, vexo::Logger& logger)
    : m_decryptAndStore(std::move(privateKeyDecryptionService), std::move(keychainService)),
      m_keysRetriever(std::move(keysRetriever)),
      m_logger(logger) {}

rx::Observable<CXSecretBytes> UnlockService::unlock(const CXSecretBytes& password,
                                                    UnlockSource source) {
    // Held weakly so that an unlock under way does not prolong the retriever's life. The logger is
    // a plain pointer and has to outlive the stream.
    std::weak_ptr<CloudKeysRetrieverProtocol> retriever = m_keysRetriever;
    vexo::Logger* logger = &m_logger;
    // The chain holds the password until the key is decrypted and stored.
    auto held = std::make_shared<std::optional<CXSecretBytes>>(password);
    return m_decryptAndStore.unlock(password, source)
        .flatMap([retriever, held, logger](const CXSecretBytes& key) {
            const auto keys = retriever.lock();
            // Moving from an optional leaves it engaged, so the reset is what really empties the
            // shared holder. A second key on the same stream would find no password and simply
            // pass through.
            std::optional<CXSecretBytes> typed = std::move(*held);
            held->reset();
            if (!keys || !typed) {
                return rx::Observable<CXSecretBytes>::just(key);
            }
            // The key goes out at once; the stream ends once the cloud keys are in place.
            return rx::Observable<CXSecretBytes>::create(
                [key, keys, typed = std::move(*typed),
                 logger](rx::Observer<CXSecretBytes> observer) {
                    observer.onNext(key);
                    // The fetched values are ignored, as it is the end of the retrieval that
                    // matters. Both outcomes complete the observer, so the stream cannot hang on a
                    // failed retrieval.
                    return keys->getDecryptedCloudKeys(typed).subscribe(
                        [](const api::StorageValue&) {},
                        [observer, logger](rx::Error error) {
                            // A user made with an identity has no legacy keys: nothing failed.
                            const std::string line = "Failed to get the cloud keys at unlock: " +
                                                     describeError(error).toStdString();
                            const vexo::LogCall call{.function = "unlock(password:source:)"};
                            if (isNoLegacyKeychain(error)) {
                                logger->info(line, call);
                            } else {
                                logger->error(line, call);
                            }
                            observer.onCompleted();
                        },
                        [observer] { observer.onCompleted(); });
                });
        });
}

}  // namespace cofferix
