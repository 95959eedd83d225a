#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "api/records/LockerItem.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/disk/CloudLocker.h"
#include "cxinterface/CXSecretBytes.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

class FolderItemsStorageProtocol;
class PersistentStorage;

// The cloud lockers stored for the signed-in user as descriptions for the reconciler: lower-cased
// id, folder name, configuration version, no instruction.
class LocallyStoredLockersRetrieverService final
    : public std::enable_shared_from_this<LocallyStoredLockersRetrieverService> {
public:
    // No texts of its own: its description is the generic one with its position as the code.
    class CloudLockersListReconcilerError final : public std::exception {
    public:
        enum class Case { retrievePublicKeyFailed, retrieveUserFailed };

        explicit CloudLockersListReconcilerError(Case kind);
        Case kind() const { return m_case; }
        const char* what() const noexcept override { return m_description.c_str(); }
        bool operator==(const CloudLockersListReconcilerError& other) const {
            return m_case == other.m_case;
        }

    private:
        Case m_case;
        std::string m_description;
    };

    using Result = std::variant<std::vector<CloudLocker>, CloudLockersListReconcilerError>;
    using Completion = std::function<void(const Result&)>;

    struct Collaborators {
        std::shared_ptr<const PersistentStorage> storage;
        std::shared_ptr<const FolderItemsStorageProtocol> folderItems;
        std::shared_ptr<CloudLockersProviding> lockers;
        // Opens an item with the user's key pair (ItemDecryptionHandler::decryptItem); throws
        // when it does not open, also when nobody is signed in.
        std::function<CXSecretBytes(const api::LockerItem&, const CXSecretBytes&)> decryptItem;
    };

    static std::shared_ptr<LocallyStoredLockersRetrieverService> create(
        Collaborators collaborators);

    // Returns at once; the work runs on `queue` and so does the completion, once. When the
    // service is gone before the work runs, nothing runs and the completion is never called.
    void retrieveLockers(const CXSecretBytes& secretKey, dispatch::Queue& queue,
                         Completion completion);
    // Does the work on the subscribing thread while the service exists, then emits the list
    // and completes, or fails with CloudLockersListReconcilerError.
    rx::Observable<std::vector<CloudLocker>> retrieveLockers(const CXSecretBytes& secretKey);

    // The work itself, on the caller's thread.
    Result storedLockers(const CXSecretBytes& secretKey) const;

private:
    explicit LocallyStoredLockersRetrieverService(Collaborators collaborators)
        : m_collaborators(std::move(collaborators)) {}

    std::optional<std::string> configVersion(const QString& uuid,
                                             const CXSecretBytes& secretKey) const;

    Collaborators m_collaborators;
};

}  // namespace cofferix

template <>
struct std::hash<cofferix::LocallyStoredLockersRetrieverService::CloudLockersListReconcilerError> {
    std::size_t operator()(
        const cofferix::LocallyStoredLockersRetrieverService::CloudLockersListReconcilerError&
            error) const noexcept {
        return std::hash<int>()(static_cast<int>(error.kind()));
    }
};
