/*
 * Tests a first-in-first-out queue that can also lose values from its middle. A withdrawn value
 * leaves an empty slot, which iteration skips and which is squeezed out when room is needed or on
 * request. The tests compare the visible values with an expected order and use slots() and
 * emptySlots() to observe the storage beneath.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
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
    // erase returns the position of the next remaining value, so a loop can go on from it without
    // a separate step.
    it = q.erase(it);  // 2
    EXPECT_EQ(*it, 3);
    q.pop_front();  // 1
    EXPECT_THAT(values(q), ElementsAre(3, 4, 5));
    EXPECT_EQ(q.emptySlots(), 2u);
    EXPECT_EQ(q.size(), 3u);
    // Erasing at the end is allowed and does nothing.
    EXPECT_EQ(q.erase(q.end()), q.end());
}

// The way a scan uses it: taken from the front while new entries are appended behind, now and
// then one withdrawn from the middle; a list kept beside it says what must come first.
TEST(SparseQueue, DrainedFromTheFrontWhileGrowingStaysFirstInFirstOut) {
    cxutil::SparseQueue<int> q;
    std::deque<int> model;
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < 3; ++i) {
            q.emplace_back(next);
            model.push_back(next++);
        }
        ASSERT_EQ(*q.begin(), model.front());
        q.pop_front();
        model.pop_front();
        // Each round adds three values and takes one, so a second value is there even in round 0.
        // After 300 rounds, 900 went in and 300 + 43 came out, which leaves 557 to compare.
        if (round % 7 == 0) {
            auto second = q.begin();
            ++second;
            ASSERT_EQ(*second, model[1]);
            q.erase(second);
            model.erase(model.begin() + 1);
        }
    }
    ASSERT_EQ(values(q), std::vector<int>(model.begin(), model.end()));

    cxutil::SparseQueue<int> moved;
    for (int i = 0; i < 5; ++i) {
        moved.emplace_back(i);
    }
    moved.pop_front();
    moved.pop_front();
    EXPECT_EQ(*moved.begin(), 2);
    // The two empty slots at the front come along, so the target must still start at 2.
    cxutil::SparseQueue<int> target = std::move(moved);
    EXPECT_THAT(values(target), ElementsAre(2, 3, 4));
    // A moved-from object may hold anything, so clear brings it to a known state before it is used
    // again.
    moved.clear();
    EXPECT_EQ(moved.begin(), moved.end());
    moved.emplace_back(9);
    EXPECT_THAT(values(moved), ElementsAre(9));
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
    // Once no value is left, the gaps are useless and the storage count returns to 0.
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
        // Erasing already moves to the next value, so only the other branch advances; doing both
        // would skip values.
        it = (*it % 2 == 0) ? q.erase(it) : std::next(it);
    }
    q.removeEmptyElements();
    EXPECT_EQ(q.slots(), 3u);
    EXPECT_THAT(values(q), ElementsAre(1, 3, 5));
}

}  // namespace
