#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "account/records/User.h"
#include "api/records/LockerItem.h"
#include "common/CommonError.h"
#include "core/identity/RootFolderServicePort.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class APIServiceProtocol;
class FolderItemsStorageProtocol;
class PersistentStorage;

// The one case of a failed creation or refresh of the root folder, with the underlying error's
// description.
struct RootFolderServiceError {
    enum class Case { unableToCreateRootFolder };
    Case kind = Case::unableToCreateRootFolder;
    QString localizedDescription;

    static RootFolderServiceError unableToCreateRootFolder(QString localizedDescription) {
        return {Case::unableToCreateRootFolder, std::move(localizedDescription)};
    }
    friend bool operator==(const RootFolderServiceError&, const RootFolderServiceError&) = default;
};

using RootFolderCompletion = std::function<void(const std::optional<RootFolderServiceError>&)>;
using RefreshCompletion = std::function<void(const std::optional<CommonError>&)>;
using RootFolderStepError = std::variant<CommonError, RootFolderServiceError>;
using RootFolderStepCompletion = std::function<void(const std::optional<RootFolderStepError>&)>;

// Brings a member's organisation root folder into being: made locally, sent, then the user and
// the identity items reloaded. Keeps nothing between calls.
class RootFolderServiceProtocol {
public:
    virtual ~RootFolderServiceProtocol() = default;

    // The root folder item for `user`, with a new upper-case id. No input or output; any thread.
    // Throws CommonError (identityAndIdentityKeysNotFound, organizationKeyNotFound,
    // convertToBinFailed, the factory's crypto errors) or RootFolderItemCreationError.
    virtual api::LockerItem makeRootFolderItem(const User& user,
                                               const CXSecretBytes& identitySecretKey) const = 0;
    // Sends the item, then refreshes the user and the identity items. The completion runs once,
    // on the main queue. Main queue.
    virtual void createRootFolder(const api::LockerItem& item, RootFolderCompletion completion) = 0;
    // Stores a fresh user (only an answer that decodes as a user) and then refreshes the identity
    // items, whose failure is not reported. The completion runs once, on the main queue. Main
    // queue.
    virtual void refreshUserAndFolderItems(RefreshCompletion completion) = 0;
    // The root folder step of an acceptance and of the repair at unlock: the identity items
    // refreshed (whatever their outcome), then, when no "folder" item is stored, one made from
    // the stored user and `key` and created. identityAndIdentityKeysNotFound without a stored
    // user or a key; a failed build is unableToCreateRootFolder with its description. The
    // completion runs once, on the main queue. Any thread.
    virtual void createRootFolderIfNeeded(const std::optional<CXSecretBytes>& key,
                                          RootFolderStepCompletion completion) = 0;
};

// Also the core identity set-up's port: the stored root folder, and its repair.
class RootFolderService final : public RootFolderServiceProtocol,
                                public RootFolderServicePort,
                                public std::enable_shared_from_this<RootFolderService> {
public:
    static std::shared_ptr<RootFolderService> create(
        std::shared_ptr<APIServiceProtocol> apiService,
        std::shared_ptr<FolderItemsStorageProtocol> folderItems,
        std::shared_ptr<PersistentStorage> storage);

    api::LockerItem makeRootFolderItem(const User& user,
                                       const CXSecretBytes& identitySecretKey) const override;
    void createRootFolder(const api::LockerItem& item, RootFolderCompletion completion) override;
    void refreshUserAndFolderItems(RefreshCompletion completion) override;
    void createRootFolderIfNeeded(const std::optional<CXSecretBytes>& key,
                                  RootFolderStepCompletion completion) override;

    std::optional<api::LockerItem> rootFolderItem() const override;
    rx::Observable<api::LockerItem> createRootFolderIfMissing(
        const CXSecretBytes& identitySecretKey) override;

private:
    RootFolderService(std::shared_ptr<APIServiceProtocol> apiService,
                      std::shared_ptr<FolderItemsStorageProtocol> folderItems,
                      std::shared_ptr<PersistentStorage> storage);

    const std::shared_ptr<APIServiceProtocol> m_apiService;
    const std::shared_ptr<FolderItemsStorageProtocol> m_folderItems;
    const std::shared_ptr<PersistentStorage> m_storage;
};

// GET "/v2/users/current", its answer stored only when it decodes as a user (else
// failedToUpdateUser, the stored user kept); a failed request gives its own error. The completion
// runs once, on the main queue.
void refreshStoredUser(APIServiceProtocol& apiService, std::shared_ptr<PersistentStorage> storage,
                       RefreshCompletion completion);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, RootFolderServiceProtocol);
