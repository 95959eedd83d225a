#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "account/Account.h"
#include "cxcs/CloudStorageApi.h"
#include "vaults/VaultsApi.h"
#include "vaults/VaultsTree.h"

namespace synctest {

// A signed-in user of the emulator with a fresh identity, a vaults client and a cloud-storage
// client, each test its own, so tests run in parallel.
// The path of the service's upload-address requests.
inline const std::string kUploads = "/v1/urls/uploads";

class SyncUser {
public:
    SyncUser();
    ~SyncUser();

    // A cloud locker of this user: its locker item and a tree item holding `tree` in the vaults
    // service, and the locker in cloud storage.
    cxuuid::LockerID createLocker(const cxcore::vaults_v2::VaultsTree& tree,
                                  const std::string& name = "Locker") const;
    // Overwrites the locker's tree item as another device would.
    void writeTree(const cxuuid::LockerID& locker, const cxcore::vaults_v2::VaultsTree& tree) const;

    // An object with that content and creation time ("YYYY-MM-DDTHH:MM:SSZ", or now).
    cxuuid::CloudFileID seedObject(const cxuuid::LockerID& locker, std::string_view content = "x",
                                   std::optional<std::string> createdAt = std::nullopt) const;
    // `count` objects in one request.
    std::vector<cxuuid::CloudFileID> seedObjects(const cxuuid::LockerID& locker, int count) const;
    bool objectExists(const cxuuid::CloudFileID& id) const;
    // This user's logged requests whose path starts with the prefix (and, when given, with the
    // method), in order.
    std::vector<nlohmann::json> requests(std::string_view pathPrefix,
                                         std::string_view method = "") const;
    // Adds a fault rule for this user's requests.
    void fault(nlohmann::json rule) const;

    std::string userId;
    std::string token;
    std::shared_ptr<cxcore::Account> account;
    std::shared_ptr<cxcore::vaults_v2::VaultsApi> vaults;
    std::shared_ptr<cxcs::CloudStorageApi> cloud;
};

// A tree of the root directory alone.
cxcore::vaults_v2::VaultsTree rootOnlyTree();
// The tree with a file node added.
cxsync::TreeMetadataNode fileNode(const std::string& path, const cxsync::RemoteUrl& url,
                                  std::int64_t modtime = 100, std::string_view content = "x");

}  // namespace synctest
