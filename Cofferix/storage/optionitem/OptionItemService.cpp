#include "storage/optionitem/OptionItemService.h"

#include <exception>
#include <utility>

#include "VexoLogger/Logger.h"
#include "api/records/DecodingError.h"
#include "common/CommonError.h"
#include "api/RecordNames.h"
#include "api/ResponseDecoding.h"
#include "api/components/ComponentStreams.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/records/CofferixItems.h"
#include "dispatch/Queue.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {
namespace {

std::string describe(const std::exception& error) {
    if (const auto* common = dynamic_cast<const CommonError*>(&error)) {
        return common->errorDescription().toStdString();
    }
    return error.what();
}

std::string describe(const rx::Error& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return describe(failure);
    } catch (...) {
        return "unknown error";
    }
}

rx::Error errorOf(const CommonError& error) {
    return std::make_exception_ptr(error);
}

}  // namespace

OptionItemService::OptionItemService(
    std::shared_ptr<SecretKeyGate> privateKeyValidatorService,
    std::shared_ptr<APIServiceProtocol> apiService,
    std::shared_ptr<PersistentStorage> persistentStorage,
    std::shared_ptr<SettingsStorageServiceProtocol> settingsStorageService,
    std::shared_ptr<const ItemDecryptionHandler> decryptionHandler, vexo::Logger& logger,
    IdentityItemFactory itemFactory, CryptoToolbox toolbox)
    : m_privateKeyValidatorService(std::move(privateKeyValidatorService)),
      m_apiService(std::move(apiService)),
      m_persistentStorage(std::move(persistentStorage)),
      m_settingsStorageService(std::move(settingsStorageService)),
      m_decryptionHandler(std::move(decryptionHandler)),
      m_logger(logger),
      m_itemFactory(std::move(itemFactory)),
      m_toolbox(std::move(toolbox)) {}

OptionItemService::Identity OptionItemService::identityGate() const {
    auto user = currentUser(*m_persistentStorage, m_logger);
    if (!user || !user->identity || !user->identity->keys) {
        throw CommonError::identityAndIdentityKeysNotFound();
    }
    auto publicKey =
        m_toolbox.decodeBase64(user->identity->keys->publicKey, CXBase64Variant::standard);
    if (!publicKey) {
        throw CommonError::convertToBinFailed();
    }
    if (user->organizationUser && !user->organizationKey) {
        throw CommonError::organizationKeyNotFound();
    }
    return {std::move(*user), std::move(*publicKey)};
}

api::LockerItem OptionItemService::encryptedOptionItem(
    const std::string& itemId, const api::StorageValues& settings,
    const CXSecretBytes& identitySecretKey) const {
    {
        const auto user = currentUser(*m_persistentStorage, m_logger);
        if (!user || !user->identity || !user->identity->keys) {
            throw CommonError::identityAndIdentityKeysNotFound();
        }
    }
    try {
        const Identity identity = identityGate();
        const std::string& keyId = identity.user.identity->keys->identityKeyId;
        if (identity.user.organizationUser) {
            return m_itemFactory.makeOptionItem(itemId, settings, keyId, identity.publicKey,
                                                identitySecretKey, *identity.user.organizationKey);
        }
        return m_itemFactory.createItem(settings, "option", itemId, keyId, identity.publicKey,
                                        identitySecretKey);
    } catch (const std::exception& error) {
        m_logger.error("Error to create encrypted option item: " + describe(error));
        throw;
    }
}

std::optional<std::string> OptionItemService::failedSignatureCheck(
    const api::LockerItem& item, std::span<const std::uint8_t> identityKey) const {
    // Signed over the standard Base64 text of the encrypted value, whatever alphabet it came in.
    const auto value = m_toolbox.decodeBase64(item.value, CXBase64Variant::standard);
    const auto itemKey = m_toolbox.decodeBase64(item.publicKey, CXBase64Variant::standard);
    if (!value || !itemKey) {
        return "the value or the item key is not Base64";
    }
    const std::string signedText = m_toolbox.encodeBase64(*value);
    const auto valueSignature = m_toolbox.decodeBase64(item.valueSignature, CXBase64Variant::standard);
    if (!valueSignature || !m_toolbox.verifyBase64Signature(signedText, *valueSignature, *itemKey)) {
        return "the value signature does not verify with the item key";
    }
    const auto editorSignature =
        m_toolbox.decodeBase64(item.editorSignature, CXBase64Variant::standard);
    if (!editorSignature ||
        !m_toolbox.verifyBase64Signature(signedText, *editorSignature, identityKey)) {
        return "the editor signature does not verify with the identity key";
    }
    return std::nullopt;
}

void OptionItemService::installOptionItem(const api::LockerItem& item,
                                          const CXSecretBytes& identitySecretKey) {
    const auto user = currentUser(*m_persistentStorage, m_logger);
    std::optional<std::vector<std::uint8_t>> identityKey;
    if (user && user->identity && user->identity->keys) {
        identityKey =
            m_toolbox.decodeBase64(user->identity->keys->publicKey, CXBase64Variant::standard);
    }
    if (!identityKey) {
        m_logger.error("Option item check failed: no identity public key");
        throw CommonError::failedToDecryptOptionItem();
    }
    if (const auto failed = failedSignatureCheck(item, *identityKey)) {
        m_logger.error("Option item check failed: " + *failed);
        throw CommonError::failedToDecryptOptionItem();
    }
    api::StorageValues values;
    try {
        values = m_decryptionHandler->decryptStorageValues(item, identitySecretKey);
    } catch (const std::exception& error) {
        m_logger.error("Failed to decrypt option item: " + describe(error));
        throw CommonError::failedToDecryptOptionItem();
    }
    m_settingsStorageService->replaceContent(std::move(values), item);
}

void OptionItemService::getOptionItem(dispatch::Queue& queue, FetchCompletion completion) {
    const auto user = currentUser(*m_persistentStorage, m_logger);
    if (!user || !user->identity) {
        completion(std::nullopt, errorOf(CommonError::identityIdNotFound()));
        return;
    }
    const std::string identityId = user->identity->id;
    vexo::Logger* logger = &m_logger;
    requestBody(
        m_apiService, [identityId] { return APIRequestIdentityItems::initOption(identityId); },
        &queue)
        .subscribe(
            [completion, logger](const QByteArray& body) {
                const auto items = decode<api::CofferixItems>(body, true, *logger);
                if (!items || items->items.empty()) {
                    logger->error("Failed to parse identity option item from JSON");
                    completion(std::nullopt, errorOf(CommonError::failedToDecodeOptionItem()));
                    return;
                }
                logger->info("Identity option item successfully fetched, count - " +
                             std::to_string(items->items.size()));
                completion(items->items.front(), nullptr);
            },
            [completion, logger](rx::Error error) {
                logger->error("Failed to get identity option item, error - " + describe(error));
                completion(std::nullopt, error);
            });
}

void OptionItemService::loadOptionItem(dispatch::Queue& queue, LoadCompletion completion) {
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    dispatch::Queue* onQueue = &queue;
    getOptionItem(queue, [weak, onQueue, completion](std::optional<api::LockerItem> item,
                                                     rx::Error error) {
        const auto self = weak.lock();
        if (!item) {
            if (self) {
                self->m_logger.error("Failed to get identity option item, error - " +
                                     describe(error));
            }
            completion(error);
            return;
        }
        if (!self) {
            return;
        }
        self->m_privateKeyValidatorService->requestSecretKey(
            *onQueue, [weak, item = std::move(*item), completion](const CXSecretBytes& key) {
                const auto service = weak.lock();
                if (!service) {
                    completion(errorOf(CommonError::failedToDecryptOptionItem()));
                    return;
                }
                try {
                    service->installOptionItem(item, key);
                } catch (const CommonError& failure) {
                    completion(errorOf(failure));
                    return;
                }
                completion(nullptr);
            });
    });
}

}  // namespace cofferix
