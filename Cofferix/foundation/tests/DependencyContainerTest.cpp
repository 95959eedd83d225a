/*
 * Checks the container through its public handles: one shared instance per service, and a stop
 * with a telling message for wiring faults. The probe types stand in for services. The fixture
 * fills and seals the process-wide resolver once, while tests that need another state use their
 * own resolver or set, or a fresh child process.
 */
#include <gtest/gtest.h>

#include "foundation/AppDependencies.h"
#include "foundation/Injected.h"

namespace probe {
class GreetingProtocol {
public:
    virtual ~GreetingProtocol() = default;
    virtual int value() const = 0;
};
class Greeting final : public GreetingProtocol {
public:
    int value() const override { return 7; }
};
// Has a service name, so a lookup of it compiles, but registerProbes() leaves it out, so the
// lookup finds nothing at run time.
class NeverRegisteredProtocol {
public:
    virtual ~NeverRegisteredProtocol() = default;
};
// A class stored under its own name.
class CallbackSetup {};

// Building an Owner performs the lookup, so the constructor itself is what stops when the service
// is absent.
struct Owner {
    cofferix::Injected<GreetingProtocol> greeting;
};
}  // namespace probe

// These specialisations must precede the first use of each key, which is in registerProbes()
// below.
COFFERIX_SERVICE_NAME(probe, GreetingProtocol);
COFFERIX_SERVICE_NAME(probe, NeverRegisteredProtocol);
COFFERIX_SERVICE_NAME(probe, CallbackSetup);

namespace {

using cofferix::AppDependencies;
using cofferix::dependencyResolver;
using cofferix::DependencySet;

void registerProbes(DependencySet& set) {
    // The interface is given explicitly; deduced from the argument, the entry would go under
    // Greeting, which has no service name.
    set.store<probe::GreetingProtocol>(std::make_shared<probe::Greeting>());
    set.store(std::make_shared<probe::CallbackSetup>());
}

class DependencyContainer : public testing::Test {
protected:
    // Per suite and not per test: the first registration seals the shared set, so a second one in
    // the same process would stop at its first store.
    static void SetUpTestSuite() {
        // This style runs the test binary again for each death test, so the child goes through its
        // own set-up instead of continuing from a fork.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dependencyResolver().registerDependencies(registerProbes);
    }
};

TEST_F(DependencyContainer, EveryHandleAndFormGivesTheOneInstance) {
    const auto viaShared = AppDependencies::shared().resolve<probe::GreetingProtocol>();
    const auto viaGlobal = dependencyResolver().resolve<probe::GreetingProtocol>();
    const auto viaTypeArgument =
        dependencyResolver().resolve(std::type_identity<probe::GreetingProtocol>{});
    const probe::Owner owner;
    EXPECT_EQ(&AppDependencies::shared(), &dependencyResolver());
    EXPECT_EQ(viaShared, viaGlobal);
    EXPECT_EQ(viaShared, viaTypeArgument);
    EXPECT_EQ(viaShared, owner.greeting.get());
    EXPECT_EQ(owner.greeting->value(), 7);
    EXPECT_NE(AppDependencies::shared().resolve<probe::CallbackSetup>(), nullptr);
}

TEST_F(DependencyContainer, AnUnregisteredNameStopsTheProcessNamingIt) {
    EXPECT_DEATH(dependencyResolver().resolve<probe::NeverRegisteredProtocol>(),
                 "No dependency registered for \"NeverRegisteredProtocol\"");
}

TEST_F(DependencyContainer, AStoreAfterRegistrationEndedStops) {
    // A resolver of its own leaves the shared one alone. The empty registration stores nothing but
    // still seals the set, so registerProbes() stops at its first store, the greeting.
    AppDependencies resolver;
    resolver.registerDependencies([](DependencySet&) {});
    EXPECT_DEATH(resolver.registerDependencies(registerProbes),
                 "\"GreetingProtocol\" stored after registration ended");
}

TEST(DependencyContainerEarly, AnInjectedOwnerBuiltBeforeRegistrationStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: the shared set is still empty there.
    EXPECT_DEATH(probe::Owner{}, "No dependency registered for \"GreetingProtocol\"");
}

TEST(DependencySetLookup, TheOptionalFormAnswersNothingForAMissingName) {
    DependencySet set;
    EXPECT_EQ(set.resolve<probe::NeverRegisteredProtocol>(), nullptr);
    // A bare set is not sealed until someone calls seal(), so storing after a lookup is allowed
    // here.
    registerProbes(set);
    EXPECT_EQ(set.resolve<probe::GreetingProtocol>()->value(), 7);
    EXPECT_EQ(set.count(), 2u);
}

}  // namespace
