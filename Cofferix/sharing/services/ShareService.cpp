/*
 * Turns a locker's folder and a list of addresses into one share request and sorts the answer into
 * a result. share() settles the secret key, the network and the locker's item at the call; the
 * rest is a chain: trust keys are fetched, trustedRecipients() filters them, the payload service
 * builds the model, sendShare() sends it and result() reads the answer. The addresses travel
 * twice: the full lower-cased list, which result() needs to report failures, and a copy that loses
 * refused addresses before the payload is built.
 */
#include "sharing/services/ShareService.h"

#include <QFileInfo>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "api/components/ComponentStreams.h"
#include "api/components/IdentitiesApiComponent.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/records/JsonWriter.h"
#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/keychain/KeychainService.h"
#include "identity/trust/TrustedIdentityKeys.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "sharing/services/ShareRequestPayloadService.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

namespace {

using TrustKeys = std::vector<api::IdentitiesTrustKeysResponse>;

// Lets the early exits of share() reach the caller through the stream, like the failures of the
// later requests.
rx::Observable<api::ShareItemResult> failed(const CommonError& error) {
    return rx::Observable<api::ShareItemResult>::error(std::make_exception_ptr(error));
}

// A share without an access list counts as not owned, so result() puts its address among the
// users.
bool isOwner(const api::SharesReponse& share) {
    return share.itemAcls &&
           std::ranges::find(*share.itemAcls, std::string("owner")) != share.itemAcls->end();
}

// Whether the Base64 text is an Ed25519 public key the sealing can use.
bool isUsableKey(const CryptoToolbox& toolbox, const std::string& text) {
    // An Ed25519 public key has 32 bytes; any other length is refused before the conversion sees
    // it.
    const auto bytes = toolbox.decodeBase64(text, CXBase64Variant::standard);
    if (!bytes || bytes->size() != 32) {
        return false;
    }
    // The conversion is run only to see whether it throws; its output is dropped. A CommonError
    // makes this one key unusable instead of ending the whole share.
    try {
        (void)toolbox.convertEd25519PublicKeyToCurve25519(*bytes);
    } catch (const CommonError&) {
        return false;
    }
    return true;
}

// Only keys that are present are tested: an absent public key or root folder passes, while a root
// folder needs both of its keys usable.
bool hasUsableKeys(const CryptoToolbox& toolbox, const api::IdentitiesTrustKeysResponse& key) {
    return (!key.publicKey || isUsableKey(toolbox, *key.publicKey)) &&
           (!key.rootFolder || (isUsableKey(toolbox, key.rootFolder->publicKey) &&
                                isUsableKey(toolbox, key.rootFolder->secretPublicKey)));
}

// The recipients a share may grant to: the first record of each requested address whose keys
// are usable, each checked against the keys trusted before (a difference fails the whole share).
// `emails` loses the addresses whose record was dropped.
TrustKeys trustedRecipients(const ShareService::Collaborators& c, const TrustKeys& answered,
                            const CXSecretBytes& secretKey, std::vector<std::string>& emails) {
    // The user's id selects the trusted keys that the check at the end compares with.
    const std::optional<User> user = currentUser(*c.persistanceStorage);
    if (!user) {
        throw CommonError::userNotFound();
    }
    TrustKeys kept;
    std::vector<std::string> refused;
    std::size_t dropped = 0;
    for (const api::IdentitiesTrustKeysResponse& key : answered) {
        const bool requested = std::ranges::any_of(
            emails, [&](const std::string& email) { return sameAddress(email, key.email); });
        const bool seen = std::ranges::any_of(
            kept, [&](const auto& other) { return sameAddress(other.email, key.email); });
        if (!requested || seen) {
            ++dropped;
            continue;
        }
        if (!hasUsableKeys(*c.toolbox, key)) {
            ++dropped;
            // Only unusable keys are noted here. An address nobody asked for is not in `emails`,
            // and a repeated one already has a kept record.
            refused.push_back(key.email);
            continue;
        }
        kept.push_back(key);
    }
    if (dropped > 0 && c.logger) {
        c.logger->info("Dropped " + std::to_string(dropped) +
                       " trust keys that were not asked for or not usable");
    }
    // The payload service invites every address that no trust key names. Without this step, an
    // address refused for its keys would be invited as if it had no account.
    std::erase_if(emails, [&](const std::string& email) {
        return std::ranges::any_of(
            refused, [&](const std::string& address) { return sameAddress(address, email); });
    });
    const QString userId = QString::number(user->id);
    // Runs before anything is returned, so one differing key stops the payload for all recipients,
    // including those already checked.
    for (const api::IdentitiesTrustKeysResponse& key : kept) {
        if (c.trustedIdentityKeys->check(userId, secretKey, key) ==
            TrustedIdentityKeys::Verdict::differs) {
            if (c.logger) {
                c.logger->error("A recipient's identity keys differ from the trusted ones");
            }
            throw CommonError::custom(QStringLiteral(
                "A recipient's keys differ from the ones trusted before; nothing was shared."));
        }
    }
    return kept;
}

rx::Observable<api::ShareItemResponse> sendShare(const std::shared_ptr<APIServiceProtocol>& client,
                                                 const api::ShareItemModel& model,
                                                 dispatch::Queue* queue) {
    // The builder is made in a lambda that owns a copy of the model, so the caller's model need
    // not live until the request is made.
    return decodedBody<api::ShareItemResponse>(requestBody(
        client,
        [model] {
            return std::make_shared<const ApiRequestBuilderShareItem>(api::writeValue(model));
        },
        queue));
}

}  // namespace

ShareService::ShareService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

rx::Observable<api::ShareItemResult> ShareService::share(const QUrl& containerURL,
                                                         const std::vector<std::string>& emails,
                                                         dispatch::Queue* queue) {
    const Collaborators& c = m_collaborators;
    // The order of the checks decides which error is seen: a missing key is reported even when the
    // network is down too.
    std::optional<CXSecretBytes> secretKey = c.keychainService->secretKey();
    if (!secretKey) {
        return failed(CommonError::keychainNotFound());
    }
    if (c.isNetworkReachable && !c.isNetworkReachable()) {
        return failed(CommonError::offline());
    }
    // The listed locker, else the folder's configuration: a runtime locker built here would
    // hold a mount-point name for the rest of the run.
    std::optional<QString> uuid =
        c.listedLockerUuid ? c.listedLockerUuid(containerURL) : std::nullopt;
    if (!uuid) {
        if (const auto configured = ConfigReaderWriter::lockerIdFromConfig(containerURL)) {
            uuid = QString::fromStdString(*configured);
        }
    }
    std::optional<api::LockerItem> item;
    if (uuid) {
        for (const api::LockerItem& cached : *c.itemsStorageRepository->items()) {
            // The uuid comes from the locker list or the configuration and the id from the cached
            // items, so the match must not depend on letter case.
            if (QString::fromStdString(cached.id).toLower() == uuid->toLower()) {
                item = cached;
                break;
            }
        }
    }
    // Covers both a folder without a known uuid and a uuid that no cached item carries.
    if (!item) {
        return failed(CommonError::lockerNotFound());
    }
    std::vector<std::string> lowered;
    for (const std::string& email : emails) {
        lowered.push_back(lowerCasedAddress(email));
    }
    // The name is the folder's own name without its last suffix: "Plans.v2.box" gives "Plans.v2".
    ShareRequestInput input{lowered,
                            QFileInfo(containerURL.toLocalFile()).completeBaseName().toStdString(),
                            std::move(*secretKey), std::move(*item)};

    const std::shared_ptr<ShareRequestPayloadServiceProtocol> payloads =
        c.shareRequestPayloadService;
    // The lookup gets the addresses as the caller wrote them; the answers are matched without
    // regard to letter case. The lambdas hold copies of the collaborators and never `this`, so the
    // chain does not need the service to stay alive.
    return c.trustKeysApiComponent->fetchTrustKeys(emails, queue)
        .flatMapLatest([c, payloads, input, queue](const TrustKeys& answered) {
            // A fresh copy for each answer, because trustedRecipients() erases from the address
            // list while `input` has to stay complete.
            ShareRequestInput recipients = input;
            const TrustKeys kept =
                trustedRecipients(c, answered, recipients.sharerSecretKey, recipients.emails);
            return payloads->createPayload(recipients, kept, queue);
        })
        .flatMapLatest(
            [client = c.shareApiClient, lowered, queue](const api::ShareItemModel& model) {
                return sendShare(client, model, queue)
                    .map([model, lowered](const api::ShareItemResponse& answer) {
                        // `lowered` still holds the refused addresses, so they come out as failed
                        // when the answer does not name them.
                        return result(answer, model, lowered);
                    });
            });
}

rx::Observable<api::ShareItemResponse> ShareService::sendShareItemRequest(
    const api::ShareItemModel& model, dispatch::Queue* queue) {
    // Goes straight to the request; the key, network and locker checks of share() do not run here.
    return sendShare(m_collaborators.shareApiClient, model, queue);
}

api::ShareItemResult ShareService::result(const api::ShareItemResponse& answer,
                                          const api::ShareItemModel& model,
                                          const std::vector<std::string>& requested) {
    api::ShareItemResult result;
    // Only the first owner is named; a further owner appears neither as owner nor among the users.
    // Without an owner, or when that owner has no address, the model's sharer stands in.
    const auto owner = std::ranges::find_if(answer.shares, &isOwner);
    result.owner = owner != answer.shares.end() && owner->email ? *owner->email : model.sharerEmail;
    for (const api::SharesReponse& share : answer.shares) {
        if (!isOwner(share) && share.email) {
            result.users.push_back(*share.email);
        }
    }
    for (const api::PendingResponse& pending : answer.pendings) {
        result.pending.push_back(pending.email);
    }
    // For requested a, b and c, with a in the shares and b in the pendings, only c fails. The
    // owner's share counts as a match too, and an address requested twice is listed twice if it
    // fails.
    for (const std::string& email : requested) {
        const bool shared = std::ranges::any_of(answer.shares, [&](const auto& share) {
            return share.email && sameAddress(*share.email, email);
        });
        const bool invited = std::ranges::any_of(answer.pendings, [&](const auto& pending) {
            return sameAddress(pending.email, email);
        });
        if (!shared && !invited) {
            result.failed.push_back(email);
        }
    }
    return result;
}

}  // namespace cofferix
