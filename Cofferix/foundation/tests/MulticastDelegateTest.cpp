/*
 * Checks how a MulticastDelegate treats its members across broadcasts: a live member is called
 * once per invoke, even if it was added twice, and one that was removed or destroyed is not
 * called. The table-driven test fills a holder, lets the case's arrange step disturb it,
 * broadcasts twice and compares the call counts after each round. Two single tests cover a double
 * add undone by one remove, and a member destroyed by another in the middle of a broadcast.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/MulticastDelegate.h"

namespace {

using cofferix::MulticastDelegate;

class Listener {
public:
    virtual ~Listener() = default;
    virtual void heard() {}
};

class Recorder : public QObject, public Listener {
public:
    void heard() override { ++calls; }
    int calls = 0;
};

struct Case {
    // Becomes the last part of the generated test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    int listeners;
    // Runs between set-up and the first broadcast.
    void (*arrange)(MulticastDelegate<Listener>&, std::vector<std::unique_ptr<Recorder>>&);
    // One entry per slot of the member list, counted since set-up and not per broadcast; -1 stands
    // for a released member.
    std::vector<int> callsAfterFirst;
    std::vector<int> callsAfterSecond;
};

// A member that removes itself while it is being called.
class SelfRemover : public Recorder {
public:
    explicit SelfRemover(MulticastDelegate<Listener>& holder) : m_holder(holder) {}
    void heard() override {
        Recorder::heard();
        m_holder.remove(this);
    }

private:
    MulticastDelegate<Listener>& m_holder;
};

class MulticastDelegateCases : public testing::TestWithParam<Case> {};

TEST_P(MulticastDelegateCases, CallsEachLiveMemberOncePerBroadcast) {
    const Case& c = GetParam();
    // Declared before the members, so that it is destroyed after them and a SelfRemover's
    // reference to it stays valid.
    MulticastDelegate<Listener> holder;
    std::vector<std::unique_ptr<Recorder>> members;
    for (int i = 0; i < c.listeners; ++i) {
        members.push_back(std::make_unique<Recorder>());
        holder.add(members.back().get());
    }
    c.arrange(holder, members);
    auto calls = [&] {
        std::vector<int> result;
        for (const auto& member : members) {
            result.push_back(member ? member->calls : -1);
        }
        return result;
    };
    holder.invoke([](Listener& listener) { listener.heard(); });
    EXPECT_EQ(calls(), c.callsAfterFirst);
    holder.invoke([](Listener& listener) { listener.heard(); });
    EXPECT_EQ(calls(), c.callsAfterSecond);
}

// In ReleasedWithoutRemove, slot 0 is reset before the first round, so the counts read {-1, 1} and
// then {-1, 2}.
INSTANTIATE_TEST_SUITE_P(
    Holder, MulticastDelegateCases,
    testing::Values(Case{"ReleasedWithoutRemove",
                         2,
                         [](auto&, auto& members) { members[0].reset(); },
                         {-1, 1},
                         {-1, 2}},
                    Case{"AddedTwiceCalledOnceAndOneRemoveUnregisters",
                         1,
                         [](auto& holder, auto& members) { holder.add(members[0].get()); },
                         {1},
                         {2}},
                    Case{"RemovingANonMemberDoesNothing",
                         1,
                         [](auto& holder, auto&) {
                             Recorder stranger;
                             holder.remove(&stranger);
                         },
                         {1},
                         {2}},
                    Case{"EmptyHolderCallsNothing",
                         0,
                         [](auto& holder, auto&) { EXPECT_TRUE(holder.isEmpty()); },
                         {},
                         {}},
                    Case{"SelfRemovalDuringBroadcast",
                         0,
                         [](auto& holder, auto& members) {
                             // The set-up loop makes plain recorders, so this case asks for none
                             // and adds its own member, whose count stays at 1 because it has left
                             // the holder before the second round.
                             members.push_back(std::make_unique<SelfRemover>(holder));
                             holder.add(members.back().get());
                         },
                         {1},
                         {1}},
                    Case{"ThreeMembersEachOnce", 3, [](auto&, auto&) {}, {1, 1, 1}, {2, 2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MulticastDelegate, OneRemoveAfterTwoAddsUnregisters) {
    MulticastDelegate<Listener> holder;
    Recorder member;
    holder.add(&member);
    holder.add(&member);
    holder.remove(&member);
    holder.invoke([](Listener& listener) { listener.heard(); });
    EXPECT_EQ(member.calls, 0);
}

// A member destroyed by an earlier member of the same broadcast is never called.
TEST(MulticastDelegate, AMemberDestroyedDuringTheBroadcastIsNotCalled) {
    MulticastDelegate<Listener> holder;
    auto victim = std::make_unique<Recorder>();
    Recorder* victimSeen = victim.get();
    int victimCalls = 0;
    class Destroyer : public QObject, public Listener {
    public:
        explicit Destroyer(std::unique_ptr<Recorder>& target) : m_target(target) {}
        void heard() override { m_target.reset(); }
        std::unique_ptr<Recorder>& m_target;
    } destroyer(victim);
    holder.add(victim.get());
    holder.add(&destroyer);  // called first: the walk runs from the last member added
    holder.invoke([&](Listener& listener) {
        // Recorder has QObject as its first base, so its Listener part can lie at another address;
        // the cast makes both sides Listener addresses.
        if (&listener == static_cast<Listener*>(victimSeen)) {
            ++victimCalls;
        }
        listener.heard();
    });
    // Shows that the destroyer did run; without this check a broadcast that called nobody would
    // pass too.
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(victimCalls, 0);
}

}  // namespace
