/*
 * Checks what registering the API module puts into a dependency set. The first test compares
 * resolved objects by identity, and the fixture test sends a real request through the resolved
 * service and looks at what the crash reporter received. The listener service has to be in the set
 * before registerModule runs; the death test pins what happens otherwise.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ApiHarness.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/EcpSettingsApiComponent.h"
#include "api/components/IdentitiesApiComponent.h"
#include "api/components/ItemsApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "api/components/UsersApiComponent.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"

namespace componenttest {
namespace {

using namespace cofferix;

TEST(RegistrationTest, OneRequestServiceIsHeldByEveryComponent) {
    DependencySet set;
    set.store<UserAPIStateListenerServiceProtocol>(std::make_shared<UserAPIStateListenerService>());
    CofferixAPIDependencyModule::registerModule(set, nullptr);
    // The listener stored above, the three services and the six components resolved below make 1 +
    // 3 + 6 = 10, so a new registration in the module changes this number.
    EXPECT_EQ(set.count(), 10u);

    const auto service = set.resolve<APIServiceProtocol>();
    ASSERT_NE(service, nullptr);
    // Resolving again must give the same instance, because the comparisons below are by pointer.
    EXPECT_EQ(set.resolve<APIServiceProtocol>(), service);
    EXPECT_NE(set.resolve<APIErrorHandlerProtocol>(), nullptr);
    EXPECT_NE(set.resolve<APIRequestExecutorProtocol>(), nullptr);

    // The argument is an empty std::type_identity tag that only carries the protocol type, since a
    // lambda call cannot name its template argument directly.
    const auto held = [&](auto protocol) {
        using Protocol = typename decltype(protocol)::type;
        auto component = set.resolve<Protocol>();
        EXPECT_NE(component, nullptr) << ServiceName<Protocol>::value;
        return component;
    };
    // apiClient() is called on the concrete class, so the protocol pointer is cast down. The cast
    // is unchecked: the module must register exactly this class, or one derived from it, for the
    // protocol.
    EXPECT_EQ(std::static_pointer_cast<ItemsApiComponent>(
                  held(std::type_identity<ItemsApiComponentProtocol>()))
                  ->apiClient(),
              service);
    EXPECT_EQ(std::static_pointer_cast<ShareApiComponent>(
                  held(std::type_identity<ShareApiComponentProtocol>()))
                  ->apiClient(),
              service);
    EXPECT_EQ(std::static_pointer_cast<UsersApiComponent>(
                  held(std::type_identity<UsersApiComponentProtocol>()))
                  ->apiClient(),
              service);
    EXPECT_EQ(std::static_pointer_cast<EcpUsersApiComponent>(
                  held(std::type_identity<EcpUsersApiComponentProtocol>()))
                  ->apiClient(),
              service);
    EXPECT_EQ(std::static_pointer_cast<EcpSettingsApiComponent>(
                  held(std::type_identity<EcpSettingsApiComponentProtocol>()))
                  ->apiClient(),
              service);
    EXPECT_EQ(std::static_pointer_cast<IdentitiesApiComponent>(
                  held(std::type_identity<IdentitiesApiComponentProtocol>()))
                  ->apiClient(),
              service);
}

// The request service of the set, over the emulator with a signed-in account.
class RegisteredClient : public apitest::ApiHarness {};

TEST_F(RegisteredClient, AFailedRequestReachesTheCrashReporter) {
    const auto reporter = std::make_shared<apitest::RecordingCrashReporter>();
    DependencySet set;
    set.store<UserAPIStateListenerServiceProtocol>(std::make_shared<UserAPIStateListenerService>());
    CofferixAPIDependencyModule::registerModule(set, reporter);

    auto request = std::make_shared<apitest::TestRequest>();
    request->pathValue = uniqueEchoPath();
    addFault({{"path", request->pathValue}, {"status", 500}}, false);
    std::optional<RequestResult> result;
    set.resolve<APIServiceProtocol>()->executeRequest(
        request, nullptr, [&](RequestResult r) { result = std::move(r); }, {});
    // The answer arrives through the callback, so the main loop has to run until the callback has
    // filled the result.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<CommonError>(*result));

    const std::vector<CommonError> reported = reporter->errors();
    // One failed request gives one report, wrapped as reportedError, whose description ends with
    // the path that failed.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].kind(), CommonError::Case::reportedError);
    EXPECT_THAT(reported[0].errorDescription().toStdString(),
                testing::EndsWith(" Endpoint: " + request->pathValue));
}

TEST(RegistrationDeathTest, AMissingListenerServiceStopsTheProcess) {
    // The set is built inside the statement because that block runs in the child process. It holds
    // no listener, and the second argument is a pattern that the child's error output must match.
    EXPECT_DEATH(
        {
            DependencySet set;
            CofferixAPIDependencyModule::registerModule(set, nullptr);
        },
        "UserAPIStateListenerServiceProtocol");
}

}  // namespace
}  // namespace componenttest
