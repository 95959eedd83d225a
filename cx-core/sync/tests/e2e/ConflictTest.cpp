// Two devices of one account change the same file between their syncs.
#include <gtest/gtest.h>

#include "support/TwoDevices.h"

namespace {

using Conflict = e2e::TwoDevices;

TEST_F(Conflict, BothDevicesEditOneFileAndBothVersionsSurvive) {
    m_laptop.write("plan.txt", "first draft");
    m_laptop.settle();
    m_desktop.settle();
    m_desktop.syncLoading({"plan.txt"});
    ASSERT_EQ(m_desktop.read("plan.txt"), "first draft");

    m_laptop.write("plan.txt", "the laptop's edit");
    m_laptop.settle();
    m_desktop.write("plan.txt", "the desktop's own edit");
    m_desktop.settle();

    // The remote version takes the name; the local one moves aside as a conflict copy and is
    // sent up as a file of its own.
    const std::vector<std::string> both{"plan.txt", "plan_conflict.txt"};
    EXPECT_EQ(m_desktop.entries(), both);
    m_desktop.syncLoading(both);
    EXPECT_EQ(m_desktop.read("plan.txt"), "the laptop's edit");
    EXPECT_EQ(m_desktop.read("plan_conflict.txt"), "the desktop's own edit");

    m_laptop.settle();
    m_laptop.syncLoading(both);
    EXPECT_EQ(m_laptop.entries(), both);
    EXPECT_EQ(m_laptop.read("plan.txt"), "the laptop's edit");
    EXPECT_EQ(m_laptop.read("plan_conflict.txt"), "the desktop's own edit");
}

}  // namespace
