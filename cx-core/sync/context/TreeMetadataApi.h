#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "cxfs/Path.h"
#include "cxrecords/LockerItem.h"
#include "cxuuid/Uuid.h"
#include "sync/IconsReference.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "tree/TreeMetadata.h"

namespace cxcore {
class Account;
namespace vaults_v2 {
class VaultsApi;
}
}  // namespace cxcore

namespace cxcore::sync {

// The core's handle on one locker's tree while the locker is listed or synchronised: the tree
// as fetched from the vaults service at construction (with its in-memory sync tree, icons
// reference and etag), the user's share role, the account and the locker folder.
//
// Thread safety: the icons reference is replaced and read under the object's mutex; everything
// else is fixed at construction (the in-memory tree locks itself). Made anew for each listing or
// sync call; not copied.
class TreeMetadataApi {
public:
    // Fetches and opens the locker's tree and locker items. Throws what the vaults client
    // throws: CxCoreException 2002 (no such locker), 2004 (no tree item yet), the opening and
    // reading errors of the items and CxNetException for transport and service failures.
    TreeMetadataApi(const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& lockerLocalPath,
                    std::shared_ptr<Account> account,
                    std::shared_ptr<vaults_v2::VaultsApi> vaultsApi);
    virtual ~TreeMetadataApi();
    TreeMetadataApi(const TreeMetadataApi&) = delete;
    TreeMetadataApi& operator=(const TreeMetadataApi&) = delete;

    virtual void setTreeIconsReference(const cxsync::IconsReference& reference);
    // A copy, so that a concurrent replacement never tears it.
    virtual std::optional<cxsync::IconsReference> getTreeIconsReference() const;
    virtual std::shared_ptr<cxsync::TreeMetadata> getSyncTree() const;
    virtual const cxuuid::LockerID& lockerId() const;
    virtual ShareRole shareRole() const;
    virtual std::shared_ptr<Account> getAccount() const;
    virtual cxfs::AbsolutePath lockerLocalPath() const;

protected:
    // For the sync context, which writes the tree item and keeps its etag.
    const std::shared_ptr<vaults_v2::VaultsApi>& vaultsApi() const { return m_vaultsApi; }
    TreeMetadata& treeMetadata() { return m_treeMetadata; }
    const TreeMetadata& treeMetadata() const { return m_treeMetadata; }
    std::mutex& treeMutex() const { return m_mutex; }

private:
    std::shared_ptr<Account> m_account;
    cxuuid::LockerID m_lockerId;
    std::shared_ptr<vaults_v2::VaultsApi> m_vaultsApi;
    mutable std::mutex m_mutex;
    TreeMetadata m_treeMetadata;
    ShareRole m_shareRole = ShareRole::owner;
    cxfs::AbsolutePath m_localPath;
};

}  // namespace cxcore::sync
