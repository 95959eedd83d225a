// A member who may only read the locker changes files on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/Device.h"

namespace {

using e2e::Device;
using e2e::VaultsUser;

// Puts an owner's device and a read-only member's device on one shared locker and checks that the
// member's local changes stay off the service. The fixture uploads two files and then shares the
// locker. Each test settles the member's device, changes a file, notes the request count and
// settles again, so that only requests after that mark are judged. The owner's device settles last
// to show what the locker still holds.
const std::string kIconsOrUploads = "POST /v1/urls/uploads";

class ReadOnlyMember : public testing::Test {
protected:
    ReadOnlyMember() {
        m_ownerDevice.write("report.txt", "the owner's figures");
        m_ownerDevice.write("plans/summer.txt", "beach");
        m_ownerDevice.settle();
        e2e::shareLocker(m_owner, m_reader, m_locker, cxcore::ShareRole::readonly);
    }

    // Every request the reader sent from the index on that would change the locker.
    std::vector<std::string> writesSince(std::size_t from) const {
        std::vector<std::string> writes;
        for (const auto& request : m_reader.requests(from)) {
            // The first two are compared whole and the rest as prefixes, since paths or ids may
            // follow them. Requests that match none, such as plain reads, are left out.
            if (request == lockerstest::kPut || request == lockerstest::kPost ||
                request.starts_with(kIconsOrUploads) ||
                request.starts_with(lockerstest::kDeleteObjects) ||
                request.starts_with("DELETE ")) {
                writes.push_back(request);
            }
        }
        return writes;
    }

    VaultsUser m_owner;
    VaultsUser m_reader;
    // Members are built in declaration order: the locker needs m_owner, and m_ownerDevice needs
    // both, so this order must stay.
    cxuuid::LockerID m_locker = e2e::createCloudLocker(m_owner);
    Device m_ownerDevice{m_owner, m_locker};
};

TEST_F(ReadOnlyMember, DeletedFileComesBackAsPlaceholderAndNothingIsSent) {
    Device device(m_reader, m_locker);
    device.settle();
    ASSERT_TRUE(device.offloaded("report.txt"));

    std::filesystem::remove((device / "report.txt").native());
    // Taken after the first settle, whose requests would otherwise be counted too.
    const auto from = m_reader.requestCount();
    const auto result = device.settle();

    EXPECT_TRUE(device.exists("report.txt"));
    EXPECT_TRUE(device.offloaded("report.txt"));
    EXPECT_TRUE(writesSince(from).empty()) << testing::PrintToString(writesSince(from));
    EXPECT_FALSE(result.error);

    // The owner's copy is untouched.
    m_ownerDevice.settle();
    EXPECT_EQ(m_ownerDevice.read("report.txt"), "the owner's figures");
    EXPECT_EQ(m_ownerDevice.entries(),
              (std::vector<std::string>{"plans", "plans/summer.txt", "report.txt"}));
}

TEST_F(ReadOnlyMember, NewFileOfTheMemberIsNotSent) {
    Device device(m_reader, m_locker);
    device.settle();
    device.write("plans/mine.txt", "not for the owner");
    const auto from = m_reader.requestCount();
    device.settle();

    EXPECT_TRUE(writesSince(from).empty()) << testing::PrintToString(writesSince(from));
    // Without this settle the file's absence would prove nothing, as the owner's device would not
    // have looked.
    m_ownerDevice.settle();
    EXPECT_FALSE(m_ownerDevice.exists("plans/mine.txt"));
}

}  // namespace
