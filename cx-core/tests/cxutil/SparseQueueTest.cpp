#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cxutil/SparseQueue.h"

namespace {

using testing::ElementsAre;

std::vector<int> values(cxutil::SparseQueue<int>& q) {
    return std::vector<int>(q.begin(), q.end());
}

TEST(SparseQueue, WithdrawalsLeaveGapsThatIterationSkips) {
    cxutil::SparseQueue<int> q;
    for (int i = 1; i <= 5; ++i) {
        q.emplace_back(i);
    }
    auto it = q.begin();
    ++it;
    it = q.erase(it);  // 2
    EXPECT_EQ(*it, 3);
    q.pop_front();  // 1
    EXPECT_THAT(values(q), ElementsAre(3, 4, 5));
    EXPECT_EQ(q.emptySlots(), 2u);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_EQ(q.erase(q.end()), q.end());
}

TEST(SparseQueue, GrowingSqueezesOutGapsInOrder) {
    cxutil::SparseQueue<int> q;
    q.emplace_back(1);
    q.emplace_back(2);  // capacity is now 2 (2 * 0 + 2)
    q.pop_front();
    q.emplace_back(3);  // full: the gap goes first
    EXPECT_EQ(q.emptySlots(), 0u);
    EXPECT_EQ(q.slots(), 2u);
    EXPECT_THAT(values(q), ElementsAre(2, 3));
}

TEST(SparseQueue, WithdrawingTheLastValueDropsAllSlots) {
    cxutil::SparseQueue<std::string> q;
    q.emplace_back("a");
    q.emplace_back("b");
    q.pop_front();
    q.pop_front();
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.slots(), 0u);
    q.pop_front();  // on empty: nothing
    EXPECT_EQ(q.begin(), q.end());
}

TEST(SparseQueue, RemoveEmptyElementsKeepsOrder) {
    cxutil::SparseQueue<int> q;
    for (int i = 0; i < 6; ++i) {
        q.emplace_back(i);
    }
    for (auto it = q.begin(); it != q.end();) {
        it = (*it % 2 == 0) ? q.erase(it) : std::next(it);
    }
    q.removeEmptyElements();
    EXPECT_EQ(q.slots(), 3u);
    EXPECT_THAT(values(q), ElementsAre(1, 3, 5));
}

}  // namespace
