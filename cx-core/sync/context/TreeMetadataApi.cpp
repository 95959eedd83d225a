/*
 * Fetches a locker's tree metadata and the account's role once, at construction, and gives the
 * rest of the sync access to them. The icons reference is read and written under the mutex, while
 * the tree itself is handed out as a shared object without it.
 */
#include "context/TreeMetadataApi.h"

#include <utility>

#include "account/Account.h"
#include "vaults/VaultsApi.h"

namespace cxcore::sync {

TreeMetadataApi::TreeMetadataApi(const cxuuid::LockerID& lockerId,
                                 const cxfs::AbsolutePath& lockerLocalPath,
                                 std::shared_ptr<Account> account,
                                 std::shared_ptr<vaults_v2::VaultsApi> vaultsApi)
    : m_account(std::move(account)),
      m_lockerId(lockerId),
      m_vaultsApi(std::move(vaultsApi)),
      m_localPath(lockerLocalPath) {
    // Uses the members because the parameters were moved from above. If this call throws,
    // construction fails and no object exists.
    auto [metadata, lockerData] =
        m_vaultsApi->resolveVaultsV2LockerTreeAndData(m_account, m_lockerId);
    m_treeMetadata = std::move(metadata);
    m_shareRole = lockerData.role;
}

TreeMetadataApi::~TreeMetadataApi() = default;

void TreeMetadataApi::setTreeIconsReference(const cxsync::IconsReference& reference) {
    std::lock_guard lock(m_mutex);
    m_treeMetadata.setIconsRef(reference);
}

std::optional<cxsync::IconsReference> TreeMetadataApi::getTreeIconsReference() const {
    std::lock_guard lock(m_mutex);
    return m_treeMetadata.getIconsReference();
}

std::shared_ptr<cxsync::TreeMetadata> TreeMetadataApi::getSyncTree() const {
    // Callers share this tree with the metadata, so their edits are part of what LockerData later
    // compares and sends.
    return m_treeMetadata.getSyncTree();
}

const cxuuid::LockerID& TreeMetadataApi::lockerId() const {
    return m_lockerId;
}

ShareRole TreeMetadataApi::shareRole() const {
    return m_shareRole;
}

std::shared_ptr<Account> TreeMetadataApi::getAccount() const {
    return m_account;
}

cxfs::AbsolutePath TreeMetadataApi::lockerLocalPath() const {
    return m_localPath;
}

}  // namespace cxcore::sync
