#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "account/Account.h"
#include "cxcs/CloudStorageApi.h"
#include "cxrecords/LockerItem.h"
#include "support/Sodium.h"
#include "vaults/VaultsApi.h"

namespace lockerstest {

// The requests as VaultsUser::requests() lists them.
inline const std::string kItems = "/v2/users/identities/items";
inline const std::string kGet = "GET " + kItems;
inline const std::string kPost = "POST " + kItems;
inline const std::string kPut = "PUT " + kItems;
inline const std::string kDelete = "DELETE " + kItems;
inline const std::string kDeleteObjects = "DELETE /v1/uploaded-objects";

// A signed-in user of the emulator with an identity of its own, its account and both service
// clients. Fault rules added through it are scoped to the user and removed with it.
class VaultsUser {
public:
    // A business user belongs to an organisation of its own, with a fresh root folder id.
    explicit VaultsUser(bool business = false);
    ~VaultsUser();
    VaultsUser(const VaultsUser&) = delete;
    VaultsUser& operator=(const VaultsUser&) = delete;

    // "METHOD path" of this user's API requests, in order, from the index on.
    std::vector<std::string> requests(std::size_t from = 0) const;
    std::size_t requestCount() const { return requests().size(); }
    void fault(nlohmann::json rule) const;
    // Grants the locker's folder item to `reader` as this user would, with the one role.
    void share(const VaultsUser& reader, const cxuuid::LockerID& lockerId,
               cxcore::ShareRole role) const;
    // Creates a folder item whose value is the JSON given, sealed and signed as the client would.
    void createRawFolderItem(const cxuuid::LockerID& id, const nlohmann::json& value) const;
    // The properties of a fresh cloud locker of version 3.0.0.
    cxcore::vaults_v2::VaultsLockerProperties cloudProperties(const std::string& name) const;

    std::string userId;
    std::string token;
    std::string keyId;
    std::optional<std::string> rootFolderId;
    vaultstest::RawPair keys;
    std::shared_ptr<cxcore::Account> account;
    std::shared_ptr<cxcore::vaults_v2::VaultsApi> vaults;
    std::shared_ptr<cxcs::CloudStorageApi> cloud;
};

}  // namespace lockerstest
