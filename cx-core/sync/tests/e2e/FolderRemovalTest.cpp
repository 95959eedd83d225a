// A folder removed on one device while the other keeps a local-only hidden file in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/TwoDevices.h"

namespace {

using FolderRemoval = e2e::TwoDevices;

TEST_F(FolderRemoval, RemoteFolderRemovalKeepsALocalOnlyDotfile) {
    m_laptop.write("trip/day1.txt", "sunny");
    m_laptop.settle();
    m_desktop.settle();
    ASSERT_TRUE(m_desktop.exists("trip/day1.txt"));
    m_desktop.write("trip/.notes", "kept on this desktop only");

    std::filesystem::remove_all((m_laptop / "trip").native());
    m_laptop.settle();
    m_desktop.settle();

    EXPECT_FALSE(m_desktop.exists("trip/day1.txt"));
    ASSERT_TRUE(m_desktop.exists("trip/.notes"));
    EXPECT_EQ(m_desktop.read("trip/.notes"), "kept on this desktop only");
    // The removed file stays gone for the laptop, and the hidden file never leaves the m_desktop.
    m_laptop.settle();
    const auto seen = m_laptop.entries();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "trip/day1.txt"), 0)
        << testing::PrintToString(seen);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "trip/.notes"), 0)
        << testing::PrintToString(seen);
}

}  // namespace
