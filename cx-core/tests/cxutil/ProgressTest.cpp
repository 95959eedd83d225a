/*
 * Tests a tree of progress trackers in which each child owns a share of its parent's total and
 * passes its own fraction upwards. A tracker is created, given its total by init, then moved on by
 * update, advance, dadvance or finish, or divided by split. Observers record the fractions they
 * receive, so the tests see both the resulting value and how often it was reported. Later cases
 * cover cutting children off, ownership between parent and child, failing observers and use from
 * several threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "cxutil/Progress.h"

namespace {

using cxutil::Progress;
using testing::DoubleNear;
using testing::ElementsAre;

// Records every fraction an observer receives.
struct Seen {
    std::vector<double> values;
    Progress::Callback callback() {
        return [this](double v) { values.push_back(v); };
    }
};

// Compares the whole message, so the error texts are part of what is tested. An exception of
// another type is not caught here and fails the test through the runner.
void expectError(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

TEST(Progress, ATotalOfZeroIsFinishedAtOnce) {
    auto p = Progress::create();
    Seen seen;
    p->attach(seen.callback());
    EXPECT_EQ(p->proportionDone(), 0.0);
    // With nothing to do, the fraction jumps straight to 1 instead of dividing by zero. The later
    // update adds no second report.
    p->init(0);
    EXPECT_EQ(p->proportionDone(), 1.0);
    EXPECT_TRUE(p->isFinished());
    p->update(1);
    EXPECT_THAT(seen.values, ElementsAre(1.0));
}

TEST(Progress, OnlyGrowthIsReported) {
    auto p = Progress::create();
    p->init(10);
    Seen seen;
    p->attach(seen.callback());
    // Against a total of 10, update(5) reports 0.5. The lower 3 and the repeated 5 are ignored,
    // advance(1) gives 0.6 and dadvance(0.5) gives 0.65. NaN must change nothing, since it would
    // spoil every later sum.
    p->update(5);
    p->update(3);
    p->update(5);
    p->advance(1);
    p->dadvance(0.5);
    p->dadvance(std::nan(""));
    EXPECT_THAT(seen.values, ElementsAre(0.5, 0.6, 0.65));
    EXPECT_DOUBLE_EQ(p->proportionDone(), 0.65);
    // A value beyond the total is capped, so observers never see more than 1.
    p->update(1000);
    EXPECT_EQ(seen.values.back(), 1.0);
    EXPECT_TRUE(p->isFinished());
}

TEST(Progress, UseBeforeInitAndDoubleInitFail) {
    auto p = Progress::create();
    EXPECT_FALSE(p->isInitialized());
    expectError([&] { p->update(1); }, "not initialized");
    expectError([&] { p->advance(1); }, "not initialized");
    expectError([&] { p->dadvance(1); }, "not initialized");
    expectError([&] { p->finish(); }, "not initialized");
    expectError([&] { p->split(1); }, "not initialized");
    p->init(3);
    EXPECT_TRUE(p->isInitialized());
    expectError([&] { p->init(3); }, "already initialized");
}

TEST(Progress, ChildrenAdvanceTheParentByTheirShares) {
    auto parent = Progress::create();
    parent->init(100);
    Seen seen;
    parent->attach(seen.callback());
    auto a = parent->splitAndInitialize(40);
    auto b = parent->splitAndInitialize(60);
    // 40 + 60 uses up the total of 100, so even one more unit is refused.
    expectError([&] { parent->split(1); }, "to much split");

    // Half of the child's 40 units is 20 of the parent's 100, hence 0.2. Finishing b must then
    // give exactly 1.0, while the steps before it may carry rounding errors.
    a->update(20);
    EXPECT_DOUBLE_EQ(parent->proportionDone(), 0.2);
    a->finish();
    EXPECT_DOUBLE_EQ(parent->proportionDone(), 0.4);
    b->finish();
    EXPECT_THAT(seen.values, ElementsAre(DoubleNear(0.2, 1e-12), DoubleNear(0.4, 1e-12), 1.0));
    EXPECT_TRUE(parent->isFinished());
}

TEST(Progress, AChildInItsOwnUnitsForwardsItsWeightedFraction) {
    auto parent = Progress::create();
    parent->init(10);
    auto child = parent->split(5);
    EXPECT_FALSE(child->isInitialized());
    child->init(1000);  // bytes of a transfer
    Seen seen;
    parent->attach(seen.callback());
    // 500 of 1000 is half of a share worth 5 of 10, so the parent sees 0.5 * 0.5 = 0.25.
    child->update(500);
    child->update(500);  // same fraction again: nothing forwarded
    EXPECT_THAT(seen.values, ElementsAre(0.25));
}

TEST(Progress, GrandchildrenReachTheRoot) {
    auto root = Progress::create();
    root->init(2);
    auto file = root->splitAndInitialize(1);
    auto chunk = file->split(1);
    chunk->init(4);
    chunk->update(2);
    // The chunk is 2/4 done, it is all of the file, and the file is half of the root: 0.5 * 1 *
    // 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(root->proportionDone(), 0.25);
    chunk->finish();
    EXPECT_DOUBLE_EQ(root->proportionDone(), 0.5);
}

TEST(Progress, FinishingTwiceNotifiesOnce) {
    auto p = Progress::create();
    p->init(4);
    Seen seen;
    p->attach(seen.callback());
    p->finish();
    p->finish();
    EXPECT_THAT(seen.values, ElementsAre(1.0));
}

TEST(Progress, FinishingAParentCutsItsChildrenOff) {
    auto parent = Progress::create();
    parent->init(10);
    auto child = parent->splitAndInitialize(5);
    parent->finish();
    Seen seen;
    parent->attach(seen.callback());
    // The parent already stands at 1, and its former child must not trigger another report.
    child->finish();
    EXPECT_TRUE(seen.values.empty());
}

TEST(Progress, ResettingAParentDetachesChildrenButKeepsTheSharesHandedOut) {
    std::weak_ptr<Progress> weakChild;
    auto parent = Progress::create();
    parent->init(10);
    auto child = parent->splitAndInitialize(6);
    weakChild = child;
    child->update(3);
    EXPECT_DOUBLE_EQ(parent->proportionDone(), 0.3);

    parent->reset();
    EXPECT_FALSE(parent->isInitialized());
    EXPECT_EQ(parent->proportionDone(), 0.0);
    parent->init(10);
    Seen seen;
    parent->attach(seen.callback());
    child->finish();  // no longer connected
    EXPECT_TRUE(seen.values.empty());
    EXPECT_EQ(parent->proportionDone(), 0.0);
    // The 6 units given out before the reset still count: 6 + 5 exceeds 10, whereas 6 + 4 just
    // fits.
    expectError([&] { parent->split(5); }, "to much split");
    EXPECT_NO_THROW(parent->split(4));

    // This is the reset of the shared_ptr, which drops the test's reference, and not
    // Progress::reset as called on the parent above.
    child.reset();
    EXPECT_TRUE(weakChild.expired());  // the parent let go of it
}

TEST(Progress, AnUnfinishedTreeIsReleasedWithItsLastHolder) {
    std::weak_ptr<Progress> weakRoot, weakChild;
    {
        auto root = Progress::create();
        root->init(10);
        auto child = root->splitAndInitialize(5);
        child->update(1);
        weakRoot = root;
        weakChild = child;
        // Drops only the local pointer. A child keeps its parent alive, so strong references in
        // both directions would form a cycle and neither weak pointer would expire after the
        // block.
        root.reset();
        EXPECT_FALSE(weakRoot.expired());  // the child still reports into it
    }
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_TRUE(weakChild.expired());
}

TEST(Progress, RestartKeepsTheTotal) {
    auto p = Progress::create();
    p->init(8);
    p->update(8);
    // Unlike reset, restart needs no new init: the total of 8 remains, so update(2) gives 0.25.
    p->restart();
    EXPECT_TRUE(p->isInitialized());
    EXPECT_EQ(p->proportionDone(), 0.0);
    p->update(2);
    EXPECT_DOUBLE_EQ(p->proportionDone(), 0.25);
}

TEST(Progress, DetachedObserversStopAndHandlesAreFresh) {
    auto p = Progress::create();
    p->init(10);
    Seen first, second, third;
    const auto h1 = p->attach(first.callback());
    const auto h2 = p->attach(second.callback());
    p->detach(h2);
    p->detach(12345);  // unknown: nothing changes
    const auto h3 = p->attach(third.callback());
    // A handle is not reused after detach, so a stale one cannot remove a later observer.
    EXPECT_NE(h3, h2);
    EXPECT_GT(h3, h1);
    p->update(1);
    EXPECT_EQ(first.values.size(), 1u);
    EXPECT_TRUE(second.values.empty());
    EXPECT_EQ(third.values.size(), 1u);
}

TEST(Progress, AFailingObserverDoesNotStopTheOthers) {
    auto p = Progress::create();
    p->init(2);
    // The throwing and the empty callback are attached before the recording one, so the test fails
    // if either ends the round of notifications early.
    p->attach([](double) { throw std::runtime_error("observer broke"); });
    p->attach(nullptr);
    Seen seen;
    p->attach(seen.callback());
    EXPECT_NO_THROW(p->update(1));
    EXPECT_THAT(seen.values, ElementsAre(0.5));
}

TEST(Progress, APlainTrackerRecordsChildrenThatForwardNothing) {
    // This tracker lives on the stack and is not held by a shared_ptr, as those from create() are,
    // so its child works but has no parent to report to.
    Progress plain;
    plain.init(10);
    auto child = plain.splitAndInitialize(5);
    child->finish();
    EXPECT_EQ(plain.proportionDone(), 0.0);
}

TEST(Progress, ConcurrentChildrenAndParentFinishDoNotDeadlock) {
    auto root = Progress::create();
    root->init(8 * 1000);
    std::vector<std::shared_ptr<Progress>> children;
    for (int i = 0; i < 8; ++i) {
        children.push_back(root->splitAndInitialize(1000));
    }
    std::vector<std::thread> threads;
    for (auto& child : children) {
        threads.emplace_back([child] {
            for (std::uint64_t i = 1; i <= 1000; ++i) {
                child->update(i);
            }
        });
    }
    // Updates travel from child to parent while finish works from the parent towards its children.
    // If the two blocked each other, the joins below would hang. Whichever comes first, the root
    // must end at exactly 1.
    threads.emplace_back([root] { root->finish(); });
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(root->proportionDone(), 1.0);
}

}  // namespace
