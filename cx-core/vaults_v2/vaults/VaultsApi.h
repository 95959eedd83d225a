#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cxnet/client/BaseAPI.h"
#include "cxrecords/BackendEnvironment.h"
#include "vaults/VaultsItem.h"
#include "vaults/VaultsLockerData.h"
#include "vaults/VaultsTree.h"
#include "zkapi/item/ItemRequests.h"

namespace cxcore {
class Account;
class TreeMetadata;
}  // namespace cxcore

namespace cxcore::vaults_v2 {

// A listing longer than this is taken as a service fault, as the object listing does.
inline constexpr std::uint32_t kMaxItemPages = 10000;
inline constexpr std::size_t kMaxListedItems = 100000;

// A locker item opened for the user, with its tree item and decrypted tree when it has one
// (both present or both absent).
struct VaultsV2Pair {
    VaultsLockerData lockerData;
    std::optional<VaultsItem> treeItem;
    std::optional<VaultsTree> tree;
};

// The client of the vaults items endpoint. A locker is two items of the user's identity: the
// locker item (type folder, id = the locker id, value = the locker properties) and the tree
// item (type item, filed in the locker's folder, sealed with the locker item's key pair).
//
// What the user's session accepted of each item's value is kept in its account's ItemVersions:
// an item the service lists older than that, or with a value it replaced, is refused with the
// item's signature error (ZkApiException SignatureValidationFailed), as is a locker value that
// names another item.
// A locker's two items are accepted as that locker's, so that its sync journal, once attached,
// keeps them across sessions.
//
// Every operation blocks its thread and sends its requests one after another; none retries.
// Errors: the base client's transport and status errors (CxNetException; 4409 for a stale value
// version), the account's NotInitialized without an identity, the request builders' key and
// signature errors, CxCoreException 2002, 2004, 2005, 2006 and 2020 as documented below, and
// the reading errors of the records. const and stateless beyond the base client: one client
// may serve several threads.
class VaultsApi : public cxnet::client::BaseAPI {
public:
    VaultsApi();  // staging, no authorisation
    VaultsApi(cxnet::http::AuthData auth, std::string baseUrl);
    VaultsApi(cxnet::http::AuthData auth, cxcore::BackendEnvironmentType environment);
    ~VaultsApi() override;

    // Every page of the user's items of these types, in page order, up to the last page. A
    // service that answers a page that does not advance, or declares or sends more than
    // kMaxItemPages pages or kMaxListedItems items, fails the listing with CxCoreException 2008
    // (InvalidResponseCode). An item that cannot be read is left out and logged; one older than
    // accepted fails the listing (see above).
    virtual VaultsPagedItems fetchPagedItems(const std::shared_ptr<Account>& account,
                                             const std::vector<zkapi::item_type>& types,
                                             std::optional<bool> withSecrets = std::nullopt) const;
    virtual void createFolderItem(const std::shared_ptr<Account>& account,
                                  const cxuuid::LockerID& lockerId,
                                  const VaultsLockerProperties& properties) const;
    // 2020 unless the user holds the locker item's own key.
    virtual void createTreeItem(const std::shared_ptr<Account>& account,
                                const VaultsItem& lockerItem, const VaultsTree& tree) const;
    // 2020 before anything is sent unless the user holds the item's own key.
    virtual void deleteItem(const std::shared_ptr<Account>& account, const VaultsItem& item) const;
    // The locker item's new value version (CxJsonException 1085 when the answer lacks it).
    virtual std::string updateLockerItem(const std::shared_ptr<Account>& account,
                                         const VaultsItem& lockerItem,
                                         const VaultsLockerProperties& properties) const;
    // Writes the metadata's tree into its tree item, sealed with the locker item's key pair;
    // returns the tree item's new value version.
    virtual std::string updateTreeItem(const std::shared_ptr<Account>& account,
                                       const cxcore::TreeMetadata& metadata) const;
    // 2002 when no folder item has the locker id; the first matching tree item wins. The locker
    // and tree items opened become the newest accepted of each.
    virtual VaultsV2Pair resolveVaultsV2Pair(const std::shared_ptr<Account>& account,
                                             const cxuuid::LockerID& lockerId) const;
    // The locker's tree metadata (its etag the tree item's value version) and locker data;
    // 2004 when the locker has no tree item yet.
    virtual std::pair<cxcore::TreeMetadata, VaultsLockerData> resolveVaultsV2LockerTreeAndData(
        const std::shared_ptr<Account>& account, const cxuuid::LockerID& lockerId) const;

    // The base client's status check, then 2006 for a body that is present but not JSON.
    void handleResponse(const cxnet::client::payload& request,
                        const cxnet::http::Response& response) const;

private:
    // The item's new value (`value`, or what `writeValue` writes when given), sealed and signed
    // with the key pair of `keyedBy` (the item itself, or the locker item for a tree item);
    // returns the new value version.
    std::string putValue(const std::shared_ptr<Account>& account, const VaultsItem& keyedBy,
                         const VaultsItem& item, std::vector<std::byte> value,
                         std::optional<zkapi::vaults_v2::item::value_writer> writeValue =
                             std::nullopt) const;
    // Every page's items as listed, unread, with fetchPagedItems' checks of the pages.
    nlohmann::json fetchListing(const std::shared_ptr<Account>& account,
                                const std::vector<zkapi::item_type>& types,
                                std::optional<bool> withSecrets = std::nullopt) const;
    cxnet::http::Response send(cxnet::http::RequestType type, std::string body) const;
    // The answer's body parsed once, with the errors of send followed by those of
    // cxjson::parseResponse for a required body.
    nlohmann::json sendForBody(cxnet::http::RequestType type, std::string body) const;
};

}  // namespace cxcore::vaults_v2
