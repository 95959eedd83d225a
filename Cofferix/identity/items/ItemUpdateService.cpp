/*
 * Re-encrypts an existing option item's value and sends it, one update per item id at a time. The
 * public overloads differ only in whether an organisation key is given and whether the outcome is
 * logged; they meet in enqueue, which copies the inputs into a job for the process-wide
 * UpdateLine. When its turn comes, the job builds the item with makeUpdatingItem, sends it through
 * the API service and reports on the caller's queue. Calling done, after success and failure
 * alike, is what lets that item's next update start.
 */
#include "identity/items/ItemUpdateService.h"

#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "VexoLogger/Logger.h"
#include "api/APIService.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/records/JsonWriter.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "identity/crypto/SecretBytesTools.h"
#include "identity/items/ItemValueMaterial.h"

namespace cofferix {

namespace {

constexpr std::size_t kItemSecretKeySize = 64;

// One update at a time per item id: an update starts once the previous one of that item has
// had its answer. State lives on the one serial queue of the process, which is never destroyed.
class UpdateLine {
public:
    using Job = std::function<void(std::function<void()> done)>;

    // The object is allocated and never deleted, so the this pointer captured by queued blocks
    // stays valid even during process exit.
    static UpdateLine& shared() {
        static UpdateLine* line = new UpdateLine();
        return *line;
    }

    void submit(const std::string& itemId, Job job) {
        m_queue.async([this, itemId, job = std::move(job)]() mutable {
            auto& waiting = m_waiting[itemId];
            waiting.push_back(std::move(job));
            // A size of one means the line was empty before this push, so nothing is in flight.
            // For example, A runs at once at size 1; B makes it 2 and waits until A's done leads
            // to the next runFront.
            if (waiting.size() == 1) {
                runFront(itemId);
            }
        });
    }

private:
    UpdateLine() : m_queue("com.cofferix.optionItemUpdates") {}

    // Needs a non-empty line and must run on m_queue. Each job has to call done exactly once:
    // without it the item's later updates would wait forever, and a second call would pop an entry
    // that is not its own.
    void runFront(const std::string& itemId) {
        // The job stays in the deque while in flight, which tells submit that the line is busy.
        // push_back on a deque keeps references to its elements valid.
        Job& job = m_waiting[itemId].front();
        job([this, itemId] {
            // done may be called on another queue, or inside the job itself when building fails.
            // Popping in a later block keeps m_waiting on m_queue and avoids destroying the job's
            // function object while it is executing.
            m_queue.async([this, itemId] {
                auto& waiting = m_waiting[itemId];
                waiting.pop_front();
                if (waiting.empty()) {
                    // Erasing the empty entry keeps the map limited to items with work. The
                    // reference waiting dangles from here on.
                    m_waiting.erase(itemId);
                } else {
                    runFront(itemId);
                }
            });
        });
    }

    dispatch::SerialQueue m_queue;
    // Front: the update in flight; behind it, those waiting. Touched only on m_queue.
    std::map<std::string, std::deque<Job>> m_waiting;
};

}  // namespace

// The toolbox is copied into m_toolbox because the factory is built from it too. The logger is
// held by reference and must outlive the service, the copies of it in queued jobs and the
// callbacks made by logging.
ItemUpdateService::ItemUpdateService(std::shared_ptr<APIServiceProtocol> apiService,
                                     vexo::Logger& logger, CryptoToolbox toolbox)
    : m_apiService(std::move(apiService)),
      m_logger(logger),
      m_toolbox(toolbox),
      m_identityFactory(IdentityItemFactory::standard(toolbox)) {}

void ItemUpdateService::updateOptionItem(const api::LockerItem& optionItem,
                                         const api::StorageValues& storageValues,
                                         std::span<const std::uint8_t> identityPublicKey,
                                         const CXSecretBytes& identitySecretKey,
                                         dispatch::Queue* queue, ItemUpdateCompletion completion) {
    enqueue(optionItem, storageValues, identityPublicKey, identitySecretKey, std::nullopt, queue,
            std::move(completion));
}

void ItemUpdateService::updateOptionItem(const api::LockerItem& optionItem,
                                         const api::StorageValues& storageValues,
                                         std::span<const std::uint8_t> identityPublicKey,
                                         const CXSecretBytes& identitySecretKey,
                                         const UserOrganizationKey& organizationKey,
                                         dispatch::Queue* queue, ItemUpdateCompletion completion) {
    enqueue(optionItem, storageValues, identityPublicKey, identitySecretKey, organizationKey, queue,
            std::move(completion));
}

void ItemUpdateService::updateOptionItem(const api::LockerItem& optionItem,
                                         const api::StorageValues& storageValues,
                                         std::span<const std::uint8_t> identityPublicKey,
                                         const CXSecretBytes& identitySecretKey,
                                         dispatch::Queue* queue,
                                         LoggedItemUpdateCompletion completion) {
    enqueue(optionItem, storageValues, identityPublicKey, identitySecretKey, std::nullopt, queue,
            logging(std::move(completion)));
}

void ItemUpdateService::updateOptionItem(const api::LockerItem& optionItem,
                                         const api::StorageValues& storageValues,
                                         std::span<const std::uint8_t> identityPublicKey,
                                         const CXSecretBytes& identitySecretKey,
                                         const UserOrganizationKey& organizationKey,
                                         dispatch::Queue* queue,
                                         LoggedItemUpdateCompletion completion) {
    enqueue(optionItem, storageValues, identityPublicKey, identitySecretKey, organizationKey, queue,
            logging(std::move(completion)));
}

// Captures the logger and the callback but not this, so the result can outlive the service. An
// empty passOn is allowed: the outcome is then only logged.
ItemUpdateCompletion ItemUpdateService::logging(LoggedItemUpdateCompletion completion) const {
    return [&logger = m_logger, passOn = std::move(completion.passOn)](rx::Error error) {
        if (!error) {
            logger.info("Successfully updated option item");
        } else {
            logger.error("Failed to update option item: " + errorText(error));
        }
        if (passOn) {
            passOn(!error);
        }
    };
}

// Keys are not checked here: bad ones surface through completion, not as an exception to the
// caller. queue is kept as a bare pointer, so it must stay alive until completion has run.
void ItemUpdateService::enqueue(const api::LockerItem& optionItem,
                                const api::StorageValues& storageValues,
                                std::span<const std::uint8_t> identityPublicKey,
                                const CXSecretBytes& identitySecretKey,
                                std::optional<UserOrganizationKey> organizationKey,
                                dispatch::Queue* queue, ItemUpdateCompletion completion) {
    auto publicKey = std::vector<std::uint8_t>(identityPublicKey.begin(), identityPublicKey.end());
    // The job holds what it needs by value (a copy of this service too): the caller's buffers
    // and the service itself may be gone when it runs.
    UpdateLine::shared().submit(
        optionItem.id,
        [builder = *this, optionItem, storageValues, publicKey = std::move(publicKey),
         secretKey = identitySecretKey, organizationKey = std::move(organizationKey), queue,
         completion = std::move(completion)](std::function<void()> done) {
            dispatch::Queue& target =
                queue ? *queue : static_cast<dispatch::Queue&>(dispatch::main());
            ApiRequest request;
            try {
                // optionItem is the copy taken at the call, so an earlier answer for the same item
                // does not change the versions sent here.
                request = APIRequestIdentityItems::initUpdating({builder.makeUpdatingItem(
                    optionItem, storageValues, publicKey, secretKey, organizationKey)});
            } catch (...) {
                // Posting to target keeps completion on the promised queue. done does not wait for
                // it, because no request was sent and no answer is due.
                target.async([completion, error = std::current_exception()] { completion(error); });
                done();
                return;
            }
            builder.m_apiService->executeRequest(
                request, &target, [completion, done](const RequestResult& result) {
                    if (const auto* error = std::get_if<CommonError>(&result)) {
                        completion(std::make_exception_ptr(*error));
                    } else {
                        completion(nullptr);
                    }
                    // Called after completion, so an update of this item submitted from inside
                    // completion is in the line before this one is popped.
                    done();
                });
        });
}

// Opens the keys in a chain: the identity pair opens the item private key, the item pair opens the
// value key, and that existing value key encrypts the new value.
api::LockerUpdatingItem ItemUpdateService::makeUpdatingItem(
    const api::LockerItem& optionItem, const api::StorageValues& storageValues,
    std::span<const std::uint8_t> identityPublicKey, const CXSecretBytes& identitySecretKey,
    const std::optional<UserOrganizationKey>& organizationKey) const {
    const CXSecretBytes itemPrivateKey = m_toolbox.openSealedBoxWithSigningKeys(
        optionItem.itemKey.encryptedItemPrivateKey, identitySecretKey, identityPublicKey);
    // A wrong length counts as a decryption failure, so such a key does not reach the opening and
    // signing calls below.
    if (itemPrivateKey.size() != kItemSecretKeySize) {
        throw CommonError::failedToDecryptMessage();
    }
    const auto itemPublicKey =
        m_toolbox.decodeBase64(optionItem.publicKey, CXBase64Variant::standard);
    if (!itemPublicKey) {
        throw CommonError::convertToBinFailed();
    }
    std::optional<api::OrganizationModel> organizationFields;
    if (organizationKey) {
        // The organisation gets the item's own keys, so that it opens the item it is given.
        if (!optionItem.itemKey.encryptedSecretPrivateKey) {
            throw CommonError::failedToDecryptMessage();
        }
        CXSecretBytes secretPrivateKey = m_toolbox.openSealedBoxWithSigningKeys(
            *optionItem.itemKey.encryptedSecretPrivateKey, identitySecretKey, identityPublicKey);
        if (secretPrivateKey.size() != kItemSecretKeySize) {
            throw CommonError::failedToDecryptMessage();
        }
        organizationFields = m_identityFactory.makeOrganizationFields(
            storageValues, identityPublicKey, identitySecretKey, *organizationKey,
            {itemPrivateKey, std::move(secretPrivateKey)});
    }
    const CXSecretBytes valueKey = m_toolbox.openSealedBoxWithSigningKeys(
        optionItem.encryptedValueKey, itemPrivateKey, *itemPublicKey);
    if (valueKey.size() != kValueKeySize) {
        throw CommonError::failedToDecryptMessage();
    }
    const auto encryptedValue = encryptStorageValues(storageValues, valueKey);
    // Both signatures cover the ciphertext, so they can only be made after encryption. The item
    // key makes one and the identity key the other, tying the value to the item and to its editor.
    const auto valueSignature = m_toolbox.signBase64OfMessage(encryptedValue, itemPrivateKey);
    const auto editorSignature = m_toolbox.signBase64OfMessage(encryptedValue, identitySecretKey);
    return api::LockerUpdatingItem(
        optionItem, m_toolbox.encodeBase64(encryptedValue), m_toolbox.encodeBase64(valueSignature),
        m_toolbox.encodeBase64(editorSignature), api::LockerUpdateItemKey(optionItem.itemKey),
        organizationFields);
}

std::vector<std::uint8_t> ItemUpdateService::encryptStorageValues(
    const api::StorageValues& storageValues, const CXSecretBytes& valueKey) const {
    // The values hold keys (the cloud keys): the text lives on only as secret bytes.
    std::string json = api::writeValue(storageValues).dump();
    const CXSecretBytes plain = takeSecretText(json);
    auto encrypted = m_toolbox.core().encryptXChaCha20(valueKey, plain.bytes());
    // The cipher reports failure in its result, so this check must come before value() is read.
    if (!encrypted.ok()) {
        throw CommonError::encryptKeyFailed();
    }
    return std::move(encrypted).value();
}

}  // namespace cofferix
