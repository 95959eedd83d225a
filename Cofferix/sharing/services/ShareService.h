#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/components/IdentitiesApiComponent.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"
#include "sharing/records/ShareItemModel.h"
#include "sharing/records/ShareItemResponse.h"
#include "sharing/records/ShareItemResult.h"

namespace dispatch {
class Queue;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class CryptoToolbox;
class FolderItemsStorageProtocol;
class KeychainServiceProtocol;
class PersistentStorage;
class ShareRequestPayloadServiceProtocol;
class TrustedIdentityKeys;

// Shares one of the user's lockers with a list of addresses.
class ShareServiceProtocol {
public:
    virtual ~ShareServiceProtocol() = default;
    // One result once the account service took the share. The key, the network, the locker and
    // its item are checked at the call (keychainNotFound, offline, lockerNotFound: nothing is
    // sent); the requests run at subscription on `queue`. A recipient whose keys differ from the
    // ones trusted before fails the whole share before anything is sealed or sent.
    virtual rx::Observable<api::ShareItemResult> share(const QUrl& containerURL,
                                                       const std::vector<std::string>& emails,
                                                       dispatch::Queue* queue) = 0;
    // The share request of `model` and the account service's answer.
    virtual rx::Observable<api::ShareItemResponse> sendShareItemRequest(
        const api::ShareItemModel& model, dispatch::Queue* queue) = 0;
};

// Holds no mutable state; safe from any thread.
class ShareService final : public ShareServiceProtocol {
public:
    struct Collaborators {
        std::shared_ptr<KeychainServiceProtocol> keychainService;
        std::shared_ptr<FolderItemsStorageProtocol> itemsStorageRepository;
        std::shared_ptr<ShareRequestPayloadServiceProtocol> shareRequestPayloadService;
        std::shared_ptr<IdentitiesApiComponentProtocol> trustKeysApiComponent;
        // The share component's API client.
        std::shared_ptr<APIServiceProtocol> shareApiClient;
        std::shared_ptr<TrustedIdentityKeys> trustedIdentityKeys;
        std::shared_ptr<const PersistentStorage> persistanceStorage;
        std::shared_ptr<const CryptoToolbox> toolbox;
        // Whether the network is up, from the process's one monitor; none: nothing says it is
        // down.
        std::function<bool()> isNetworkReachable;
        // The uuid of the listed locker at the folder's place, if one is listed.
        std::function<std::optional<QString>(const QUrl&)> listedLockerUuid;
        vexo::Logger* logger = nullptr;
    };

    explicit ShareService(Collaborators collaborators);

    rx::Observable<api::ShareItemResult> share(const QUrl& containerURL,
                                               const std::vector<std::string>& emails,
                                               dispatch::Queue* queue) override;
    rx::Observable<api::ShareItemResponse> sendShareItemRequest(const api::ShareItemModel& model,
                                                                dispatch::Queue* queue) override;

    // The screen's result of an answer to a share for the lower-cased `requested` addresses.
    static api::ShareItemResult result(const api::ShareItemResponse& answer,
                                       const api::ShareItemModel& model,
                                       const std::vector<std::string>& requested);

private:
    const Collaborators m_collaborators;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareServiceProtocol);
