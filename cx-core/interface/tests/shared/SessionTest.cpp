// The interface as the application gets it: libcxcore_shared.so over the real core.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "cxinterface/CXCxcoreInterface.h"
#include "cxinterface/CXCxloggerInterface.h"
#include "shared/SharedInterface.h"

namespace {

using sharedtest::coreError;
using sharedtest::Emulator;
using sharedtest::expectError;
using sharedtest::kAccountError;
using sharedtest::kIdentityError;
using sharedtest::SharedInterface;
using sharedtest::TestUser;
using Bytes = std::vector<std::uint8_t>;

const std::string kSomeId = "8a1e5bd4-0c1f-4d0e-9b7a-3f1c2d4e5f60";

TEST_F(SharedInterface, GetTwiceGivesOneObject) {
    EXPECT_EQ(CXCxcoreInterface::get(), core);
    EXPECT_EQ(CXCxcoreInterface::get(), CXCxcoreInterface::get());
}

TEST_F(SharedInterface, ReleasedAndGotAgainIsANewObjectWithTheSameSession) {
    openSession();
    const std::weak_ptr<CXCxcoreInterface> first = core;
    core.reset();
    EXPECT_TRUE(first.expired());
    core = CXCxcoreInterface::get();
    ASSERT_NE(core, nullptr);
    // The session is still open: the token can be renewed, which needs one.
    EXPECT_FALSE(core->updateToken(user.token).has_value());
}

TEST_F(SharedInterface, DestroyWithoutASessionSucceeds) {
    EXPECT_FALSE(core->destroy().has_value());
    expectError(core->updateToken("token"), 701006, kAccountError);
}

TEST_F(SharedInterface, ASecondSessionChangesNothing) {
    openSession();
    EXPECT_FALSE(
        core->createAccountSessionUrls("other", "https://127.0.0.1:1/", "https://127.0.0.1:1/")
            .has_value());
    // Still the first session's URLs and token: the identity is accepted and lockers list.
    const auto identity =
        core->addIdentityB64(user.identityId, user.identityKeyId, user.publicKeyB64,
                             CXSecretBytes::fromText(user.privateKeyB64));
    ASSERT_FALSE(identity.has_value()) << identity->message;
    const auto lockers = core->lockerList();
    EXPECT_FALSE(lockers.error.has_value()) << lockers.error->message;
}

TEST_F(SharedInterface, EnvironmentTypesOpenASession) {
    for (const std::int64_t type : {std::int64_t{0}, std::int64_t{1}, std::int64_t{7}}) {
        EXPECT_FALSE(core->createAccountSession(user.token, type, type).has_value());
        EXPECT_FALSE(core->updateToken(user.token).has_value());
        core->destroy();
    }
}

// Each operation that needs the account or the identity, before a session and before an
// identity.
struct Operation {
    const char* label;
    std::function<std::optional<CXErrorInfo>(const CXCxcoreInterface&)> call;
    bool needsIdentity;
};

void PrintTo(const Operation& row, std::ostream* out) {
    *out << row.label;
}

const Operation kOperations[] = {
    {"LockerList", [](const auto& core) { return core.lockerList().error; }, true},
    {"LockerCreate", [](const auto& core) { return core.lockerCreate("Name", 3, true, 1).error; },
     true},
    {"LockerDelete", [](const auto& core) { return core.lockerDelete(kSomeId); }, true},
    {"LockerRename", [](const auto& core) { return core.lockerRename(kSomeId, "New"); }, true},
    {"AddB2BIdentityB64",
     [](const auto& core) {
         return core.addB2BIdentityB64(
             CXB2bB64Data("org", "", "", "root", "", CXSecretBytes(), "", CXSecretBytes()));
     },
     true},
    {"AreLockersRemote", [](const auto& core) { return core.areLockersRemote({}).error; }, false},
    {"UpdateToken", [](const auto& core) { return core.updateToken("token"); }, false},
    {"AddIdentityB64",
     [](const auto& core) { return core.addIdentityB64("user", "key", "", CXSecretBytes()); },
     false},
};

class Preconditions : public SharedInterface, public testing::WithParamInterface<Operation> {};

INSTANTIATE_TEST_SUITE_P(Operations, Preconditions, testing::ValuesIn(kOperations),
                         [](const auto& info) { return info.param.label; });

TEST_P(Preconditions, AccountThenIdentity) {
    const auto& row = GetParam();
    expectError(row.call(*core), 701006, kAccountError);
    if (!row.needsIdentity) {
        return;
    }
    openSession();
    expectError(row.call(*core), 701006, kIdentityError);
}

TEST_F(SharedInterface, AnEmptyLockerNameIsRefusedBeforeTheSession) {
    const auto created = core->lockerCreate("", 3, true, 1);
    expectError(created.error, 702030, coreError(7, 2030, "Locker name cannot be empty"));
    EXPECT_FALSE(created.locker.has_value());
}

// Raw identity keys: the public key is checked first, then the private key.
struct KeyCase {
    std::size_t publicLength;
    std::size_t privateLength;
    const char* message;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.publicLength << "/" << c.privateLength;
}

class KeyLengths : public SharedInterface, public testing::WithParamInterface<KeyCase> {};

INSTANTIATE_TEST_SUITE_P(Identity, KeyLengths,
                         testing::Values(KeyCase{31, 64, "Required 32, provided 31"},
                                         KeyCase{33, 63, "Required 32, provided 33"},
                                         KeyCase{32, 63, "Required 64, provided 63"},
                                         KeyCase{32, 0, "Required 64, provided 0"}));

TEST_P(KeyLengths, NameRequiredAndGiven) {
    const auto& c = GetParam();
    openSession();
    const auto error =
        core->addIdentity(user.identityId, user.identityKeyId, Bytes(c.publicLength, 1),
                          CXSecretBytes(Bytes(c.privateLength, 2)));
    expectError(error, 101006,
                coreError(1, 1006, std::string("Invalid length of input. ") + c.message));
    // Nothing changed: still no identity.
    expectError(core->lockerList().error, 701006, kIdentityError);
}

}  // namespace

namespace {

// Session, token renewal and a listing at the most verbose level leave no token in the log.
TEST_F(SharedInterface, TheTokenNeverReachesTheLog) {
    const auto log = std::string(CX_TEST_SCRATCH) + "/token-" + user.userId + ".log";
    std::filesystem::create_directories(CX_TEST_SCRATCH);
    ASSERT_TRUE(CXCxloggerInterface::initialize(log, true));
    openSession();
    ASSERT_FALSE(core->addIdentityB64(user.identityId, user.identityKeyId, user.publicKeyB64,
                                      CXSecretBytes::fromText(user.privateKeyB64))
                     .has_value());
    EXPECT_FALSE(core->lockerList().error.has_value());
    EXPECT_FALSE(core->updateToken(user.token).has_value());
    const std::string marker = "end of " + user.userId;
    CXCxloggerInterface::critical(marker);
    // The log is written by its own thread: wait for the last line.
    std::string text;
    for (int attempt = 0; attempt < 500 && text.find(marker) == std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream file(log);
        text.assign(std::istreambuf_iterator<char>(file), {});
    }
    ASSERT_NE(text.find(marker), std::string::npos);
    EXPECT_NE(text.find("Updating account token"), std::string::npos);
    EXPECT_EQ(text.find(user.token), std::string::npos);
    EXPECT_EQ(text.find(user.privateKeyB64), std::string::npos);
}

}  // namespace
