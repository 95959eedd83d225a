// A tree write that the vaults service refuses as stale, then a good sync.
#include <gtest/gtest.h>

#include "cxnet/CxNetException.h"
#include "support/TwoDevices.h"

namespace {

using e2e::VaultsUser;
using RefusedTree = e2e::TwoDevices;

// Has the emulator refuse one tree write with status 409 and follows the changes through it: they
// stay on the laptop, the next sync stores them, and the desktop receives them. The helper counts
// the tree PUTs the account has sent so far, refused ones included, so the test compares counts
// taken before and after a step.
std::size_t treeWrites(const VaultsUser& user) {
    std::size_t count = 0;
    for (const auto& request : user.requests()) {
        count += request == lockerstest::kPut;
    }
    return count;
}

TEST_F(RefusedTree, StaleTreeWriteThenGoodSyncKeepsTheNewFileAndTheEdit) {
    m_laptop.write("notes.txt", "first");
    m_laptop.settle();

    m_laptop.write("notes.txt", "second, longer version");
    m_laptop.write("new.txt", "brand new");
    // Registered after the first settle, so it hits the write carrying both changes; only the
    // first attempt is refused.
    m_owner.fault({{"method", "PUT"},
                   {"path_prefix", lockerstest::kItems},
                   {"attempts", {1}},
                   {"status", 409},
                   {"message", "stale value_version"}});
    const auto writesBefore = treeWrites(m_owner);
    try {
        m_laptop.sync();
        ADD_FAILURE() << "a refused tree write passed as a good sync";
    } catch (const cxnet::CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 504409u) << e.what();
    }
    // Exactly one more write means the failed sync did not retry by itself. With the accepted one
    // below, the total becomes two.
    EXPECT_EQ(treeWrites(m_owner), writesBefore + 1);
    EXPECT_EQ(m_laptop.read("notes.txt"), "second, longer version");
    EXPECT_EQ(m_laptop.read("new.txt"), "brand new");

    const auto good = m_laptop.settle();
    EXPECT_TRUE(good.syncCompleted);
    EXPECT_EQ(treeWrites(m_owner), writesBefore + 2);
    EXPECT_EQ(m_laptop.entries(), (std::vector<std::string>{"new.txt", "notes.txt"}));
    EXPECT_EQ(m_laptop.read("notes.txt"), "second, longer version");
    EXPECT_EQ(m_laptop.read("new.txt"), "brand new");

    // The stored tree holds both: another device of the account gets them.
    m_desktop.settle();
    // Settling alone may leave placeholders, so the content is loaded before it is read.
    m_desktop.syncLoading({"new.txt", "notes.txt"});
    EXPECT_EQ(m_desktop.entries(), (std::vector<std::string>{"new.txt", "notes.txt"}));
    EXPECT_EQ(m_desktop.read("notes.txt"), "second, longer version");
    EXPECT_EQ(m_desktop.read("new.txt"), "brand new");

    // And a further sync of the laptop finds nothing to send.
    const auto writes = treeWrites(m_owner);
    EXPECT_TRUE(m_laptop.sync().files.empty());
    EXPECT_EQ(treeWrites(m_owner), writes);
}

}  // namespace
