#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cxcs/CloudStorageApi.h"
#include "cxuuid/Uuid.h"
#include "support/Emulator.h"

namespace cxtest {

// A user of its own with one locker in the cloud, and a client of the emulator's cloud-storage
// service signed in as that user. Fault rules are scoped to the user, so tests run in parallel.
class CloudFixture : public ::testing::Test {
public:
    CloudFixture();
    ~CloudFixture() override;

    const Emulator& emu() const { return Emulator::instance(); }
    std::string lockerText() const { return m_locker.toString(); }

    // Another user's token registered; the locker id of a locker that user owns.
    cxuuid::LockerID otherUsersLocker() const;
    cxuuid::CloudFileID seedObject(std::string_view content = "",
                                   std::optional<std::string> nextcloudPath = std::nullopt,
                                   std::optional<cxuuid::LockerID> locker = std::nullopt) const;
    // `count` objects of the given content in this user's locker.
    std::vector<cxuuid::CloudFileID> seedObjects(int count, std::string_view content = "") const;
    void setPageSize(int pageSize) const;
    // Adds a fault rule for this user's requests.
    void fault(nlohmann::json rule) const;
    // This user's logged requests whose path starts with the prefix, in order.
    nlohmann::json requests(std::string_view pathPrefix) const;
    // Size and SHA-256 of a stored object.
    nlohmann::json storedObject(const cxuuid::CloudFileID& id) const;

    std::string m_user;
    std::string m_token;
    cxuuid::LockerID m_locker;
    std::shared_ptr<cxcs::CloudStorageApi> m_api;
};

}  // namespace cxtest
