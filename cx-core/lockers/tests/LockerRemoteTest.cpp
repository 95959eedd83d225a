// The remote check of lockers against the emulator's cloud-storage service.
#include <gtest/gtest.h>

#include "cxlockers/LockerFactory.h"
#include "cxlockers/LockerRemote.h"
#include "support/VaultsUser.h"

namespace {

using lockerstest::VaultsUser;
using nlohmann::json;

// One row of the table. remote and errorCode are the expected answer; an empty errorCode means the
// call must report no error, which is not the same as answering that the locker is remote.
struct RemoteCase {
    const char* label;
    bool cloudLocker;
    json fault;  // null: none
    bool remote;
    std::optional<std::int32_t> errorCode;
};

void PrintTo(const RemoteCase& row, std::ostream* out) {
    *out << row.label;
}

class IsLockerRemote : public testing::TestWithParam<RemoteCase> {};

// A 403 is a plain "not remote" without an error, while other refused statuses become 504000 plus
// the status, so 404 gives 504404. A body cut after 3 bytes gives 504999.
INSTANTIATE_TEST_SUITE_P(
    Answers, IsLockerRemote,
    testing::Values(RemoteCase{"EmptyListingAccepted", true, nullptr, true, std::nullopt},
                    RemoteCase{"RefusedWith403", false, nullptr, false, std::nullopt},
                    RemoteCase{"NotFound", true, json{{"status", 404}}, false, 504404},
                    RemoteCase{"Unauthorized", true, json{{"status", 401}}, false, 504401},
                    RemoteCase{"TransportCutOff", true, json{{"cut_body_at", 3}}, false, 504999}),
    [](const auto& info) { return info.param.label; });

TEST_P(IsLockerRemote, Answer) {
    const auto& row = GetParam();
    VaultsUser user;
    const auto kind = row.cloudLocker ? "cloud" : "local";
    auto properties = user.cloudProperties(kind);
    // cloudProperties always returns remote properties, so the flag is overwritten here to get the
    // local locker of the 403 row.
    properties.remote = row.cloudLocker;
    const auto id =
        cxcore::LockerFactory::createLocker(user.account, properties, user.vaults)->getId();
    if (!row.fault.is_null()) {
        auto rule = row.fault;
        rule["method"] = "GET";
        rule["path"] = "/v1/uploaded-objects";
        user.fault(rule);
    }
    // Counted after the locker is created, so its own requests stay out of the comparison at the
    // end.
    const auto before = user.requestCount();
    const auto answer = cxcore::isLockerRemote(id, user.cloud);
    EXPECT_EQ(answer.lockerId, id.toString());
    EXPECT_EQ(answer.remote, row.remote);
    // Fatal on purpose: row.errorCode is dereferenced below, which is valid only if both sides
    // agree that there is an error.
    ASSERT_EQ(answer.error.has_value(), row.errorCode.has_value());
    if (answer.error) {
        EXPECT_EQ(answer.error->code, *row.errorCode);
        EXPECT_FALSE(answer.error->message.empty());
    }
    // One request even in the failing rows, so a failed check is not retried.
    EXPECT_EQ(user.requests(before), (std::vector<std::string>{"GET /v1/uploaded-objects"}));
}

TEST(IsLockerRemoteOffline, NoServiceAtAllIsAnError) {
    const cxuuid::LockerID id(cxuuid::makeUuidV4());
    // A port nothing listens on: the connection itself fails.
    const auto cloud = std::make_shared<cxcs::CloudStorageApi>(
        cxnet::http::AuthData{cxnet::http::AuthType::Bearer, "token"}, "https://127.0.0.1:9/");
    const auto answer = cxcore::isLockerRemote(id, cloud);
    EXPECT_EQ(answer.lockerId, id.toString());
    EXPECT_FALSE(answer.remote);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, 504999);
}

}  // namespace
