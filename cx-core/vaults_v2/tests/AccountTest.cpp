#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <functional>
#include <thread>

#include "account/Account.h"
#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "cxexception/ZkApiException.h"
#include "support/ExpectThrow.h"
#include "support/Identities.h"
#include "support/LogCapture.h"

namespace {

using namespace vaultstest;
using cxcore::Account;
using cxcore::CxCoreException;
using namespace zkapi::vaults_v2::identity;

const std::string kToken = "secret-token-0123";

Account::SessionInfo session() {
    return {kToken, "https://storage.example", "https://api.example/"};
}

// Category, type and text of the error a call raises; empty category when it raises nothing.
struct Raised {
    int category = -1;
    std::uint32_t type = 0;
    std::string text;
};

Raised raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const cxexception::CxException& e) {
        const std::string what = e.what();
        return {e.errorCategory(), e.errorType(), what.substr(what.find(": ") + 2)};
    }
    return {};
}

std::string parserMessage(const std::string& text) {
    try {
        (void)cxuuid::fromString(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void expectRaised(const Raised& raised, int category, std::uint32_t type, const std::string& text) {
    EXPECT_EQ(raised.category, category);
    EXPECT_EQ(raised.type, type);
    EXPECT_EQ(raised.text, text);
}

struct SessionCase {
    std::string name;
    std::string token;
    std::string cloudStorageUrl;
    std::string apiUrl;
    std::optional<CxCoreException::ErrorCodes> error;
    std::string textOrApiUrl;  // the error text, or the stored vaults URL
    std::string storedCloudStorageUrl;
};

class SessionValidation : public testing::TestWithParam<SessionCase> {};

TEST_P(SessionValidation, ChecksTokenThenUrlsAndAppendsTheSlash) {
    const SessionCase& c = GetParam();
    const Account::SessionInfo given(c.token, c.cloudStorageUrl, c.apiUrl);
    if (c.error) {
        EXPECT_CX_THROW(Account{given}, CxCoreException, *c.error, c.textOrApiUrl);
        Account account(session());
        EXPECT_CX_THROW(account.updateSessionInfo(given), CxCoreException, *c.error,
                        c.textOrApiUrl);
        EXPECT_EQ(account.getToken(), kToken);
        EXPECT_EQ(account.getApiUrl(), "https://api.example/");
        EXPECT_EQ(account.getCloudStorageApiUrl(), "https://storage.example/");
        return;
    }
    const Account account(given);
    EXPECT_EQ(account.getApiUrl(), c.textOrApiUrl);
    EXPECT_EQ(account.getCloudStorageApiUrl(), c.storedCloudStorageUrl);
    Account updated(session());
    updated.updateSessionInfo(given);
    EXPECT_EQ(updated.getSessionInfo().apiUrl, c.textOrApiUrl);
    EXPECT_EQ(updated.getSessionInfo().cloudStorageApiUrl, c.storedCloudStorageUrl);
    EXPECT_EQ(updated.getSessionInfo().token, c.token);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionValidation,
    testing::Values(
        SessionCase{"EmptyTokenBeforeAnyUrl", "", "http://cs.example", "ftp://x",
                    CxCoreException::MissingToken, "Token wasn't provided"},
        SessionCase{"HttpVaultsUrl", "t", "", "http://api.example", CxCoreException::InvalidUrl,
                    "Expected URL to be https. Provided url: http://api.example"},
        SessionCase{"UpperCaseScheme", "t", "", "HTTPS://api.example/", CxCoreException::InvalidUrl,
                    "Expected URL to be https. Provided url: HTTPS://api.example/"},
        SessionCase{"BothWrongNamesTheVaultsUrl", "t", "http://cs.example", "http://api.example",
                    CxCoreException::InvalidUrl,
                    "Expected URL to be https. Provided url: http://api.example"},
        SessionCase{"HttpCloudStorageUrl", "t", "http://cs.example", "https://api.example/",
                    CxCoreException::InvalidUrl,
                    "Expected URL to be https. Provided url: http://cs.example"},
        SessionCase{"MissingSlashIsAppended", "t", "https://cs.example:8443", "https://api.example",
                    std::nullopt, "https://api.example/", "https://cs.example:8443/"},
        SessionCase{"EmptyUrlsStayEmpty", "t", "", "", std::nullopt, "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(Session, TheTokenNeverReachesTheLog) {
    cxtest::LogCapture log({"cxexception", "account"});
    {
        Account account(session());
        account.updateSessionInfo(Account::SessionInfo(kToken + "x", "", ""));
        (void)account.getSessionInfo();
        account.updateToken(kToken + "y");
        (void)raisedBy([&] { account.updateSessionInfo({kToken, "http://cs", ""}); });
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("Get session info"), std::string::npos);
    EXPECT_EQ(text.find(kToken), std::string::npos);
}

TEST(Session, UpdateTokenAcceptsAnEmptyTextAndKeepsTheUrls) {
    Account account(session());
    account.updateToken("");
    EXPECT_EQ(account.getToken(), "");
    EXPECT_EQ(account.getApiUrl(), "https://api.example/");
    EXPECT_EQ(account.getCloudStorageApiUrl(), "https://storage.example/");
}

TEST(Session, TransferSettingsTakeTheCaBundleFromTheEnvironment) {
    const char* before = std::getenv("COFFERIX_CA_BUNDLE");
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    setenv("COFFERIX_CA_BUNDLE", "/srv/emulator/ca.pem", 1);
    const Account withBundle(session());
    unsetenv("COFFERIX_CA_BUNDLE");
    const Account without(session());
    if (saved) {
        setenv("COFFERIX_CA_BUNDLE", saved->c_str(), 1);
    }
    EXPECT_EQ(withBundle.getTransferSettings().caBundle, "/srv/emulator/ca.pem");
    EXPECT_FALSE(without.getTransferSettings().caBundle.has_value());
}

TEST(AccountIdentity, WithoutIdentityEveryIdentityGetterRaisesNotInitialized) {
    Account account(session());
    EXPECT_FALSE(account.isB2B());
    EXPECT_CX_THROW(account.getUserId(), CxCoreException, CxCoreException::NotInitialized,
                    "Identity data is not initialized");
    EXPECT_CX_THROW(account.getIdentityKeyId(), CxCoreException, CxCoreException::NotInitialized,
                    "Identity data is not initialized");
    EXPECT_CX_THROW(account.getIdentityData(), CxCoreException, CxCoreException::NotInitialized,
                    "Identity data is not initialized");
    EXPECT_CX_THROW(account.getB2B(), CxCoreException, CxCoreException::NotInitialized,
                    "B2B is not initialized");
    EXPECT_CX_THROW(account.updateB2BData(*businessIdentity().b2bInput()), CxCoreException,
                    CxCoreException::NotInitialized, "Identity data is not initialized");
    EXPECT_CX_THROW(account.updateB2BData(businessIdentity().data().b2b.value()), CxCoreException,
                    CxCoreException::NotInitialized, "Identity data is not initialized");
    EXPECT_CX_THROW(account.getIdentityData(), CxCoreException, CxCoreException::NotInitialized,
                    "Identity data is not initialized");
}

TEST(AccountIdentity, PersonalThenBusinessThenPersonalAgain) {
    const TestIdentity personal = personalIdentity();
    Account account(personal.input(), session(), std::nullopt);
    EXPECT_FALSE(account.isB2B());
    EXPECT_EQ(cxuuid::toString(account.getUserId()), kIdentityId);
    EXPECT_EQ(cxuuid::toString(account.getIdentityKeyId()), kIdentityKeyId);
    EXPECT_CX_THROW(account.getB2B(), CxCoreException, CxCoreException::NotInitialized,
                    "B2B is not initialized");

    const TestIdentity business = businessIdentity();
    account.updateB2BData(*business.b2bInput());
    EXPECT_TRUE(account.isB2B());
    EXPECT_EQ(account.getB2B().root_folder_id, kRootFolderId);
    EXPECT_TRUE(account.getIdentityData().keypair.publicKey == personal.data().keypair.publicKey);

    account.updateIdentityData(personal.input(), std::nullopt);
    EXPECT_FALSE(account.isB2B());
    account.updateIdentityData(business.data());
    EXPECT_TRUE(account.isB2B());
}

TEST(AccountIdentity, IncompleteOrganisationDataIsRefusedAndNothingStored) {
    Account account(personalIdentity().input(), session(), std::nullopt);
    input_b2b_data_b64 b2b = *businessIdentity().b2bInput();
    b2b.organization_secret_public_key_b64.clear();
    EXPECT_CX_THROW(account.updateB2BData(b2b), CxCoreException,
                    CxCoreException::B2BKeysNotProvided,
                    "B2B keys not provided when user set B2B mode");
    EXPECT_FALSE(account.isB2B());
}

TEST(AccountIdentity, DecodedOrganisationDataNeedsUuidIdentifiers) {
    Account account(personalIdentity().input(), session(), std::nullopt);
    b2b_data organisation = businessIdentity().data().b2b.value();
    organisation.root_folder_id = "root";
    EXPECT_CX_THROW(account.updateB2BData(organisation), CxCoreException,
                    CxCoreException::InvalidInputUUID,
                    "Invalid format of root folder id input. Reason: " + parserMessage("root"));
    organisation.organization_key_id = "org";
    EXPECT_CX_THROW(account.updateB2BData(organisation), CxCoreException,
                    CxCoreException::InvalidInputUUID,
                    "Invalid format of organization key id input. Reason: " + parserMessage("org"));
    EXPECT_FALSE(account.isB2B());
}

template <typename Input>
struct CheckCase {
    std::string name;
    std::function<void(Input&, std::optional<input_b2b_data_b64>&)> damage;
    int category;
    std::uint32_t type;
    std::string text;
};

// The damaged input is refused by the update, which keeps the old identity, and by the
// constructor.
template <typename Input>
void expectRefused(const CheckCase<Input>& c, Input input, std::optional<input_b2b_data_b64> b2b) {
    const TestIdentity old = personalIdentity();
    Account account(old.input(), session(), std::nullopt);
    c.damage(input, b2b);
    if constexpr (std::is_same_v<Input, input_identity_data_encrypted>) {
        expectRaised(raisedBy([&] { account.updateIdentityData(input, b2b, kTestCost); }),
                     c.category, c.type, c.text);
        expectRaised(raisedBy([&] { Account(input, session(), b2b, kTestCost); }), c.category,
                     c.type, c.text);
    } else {
        expectRaised(raisedBy([&] { account.updateIdentityData(input, b2b); }), c.category, c.type,
                     c.text);
        expectRaised(raisedBy([&] { Account(input, session(), b2b); }), c.category, c.type, c.text);
    }
    EXPECT_TRUE(account.getIdentityData().keypair.publicKey == old.data().keypair.publicKey);
    EXPECT_FALSE(account.isB2B());
}

using OrderCase = CheckCase<input_identity_data_b64>;

class Base64IdentityChecks : public testing::TestWithParam<OrderCase> {};

TEST_P(Base64IdentityChecks, RunInOrderAndKeepTheOldIdentity) {
    const TestIdentity next = businessIdentity();
    expectRefused(GetParam(), next.input(), next.b2bInput());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Base64IdentityChecks,
    testing::Values(
        OrderCase{"EmptyIdentityIdFirst", [](auto& in, auto&) { in = {}; }, 7,
                  CxCoreException::MissingUserUuid, "User uuid wasn't provided"},
        OrderCase{"IdentityIdFormatBeforeEmptyKeyId",
                  [](auto& in, auto&) {
                      in.identity_id = "user-1";
                      in.identity_key_id.clear();
                  },
                  7, CxCoreException::InvalidInputUUID,
                  "Invalid format of identity id input. Reason: " + parserMessage("user-1")},
        OrderCase{"EmptyKeyIdBeforeEmptyKeys",
                  [](auto& in, auto&) {
                      in.identity_key_id.clear();
                      in.public_key_b64.clear();
                  },
                  7, CxCoreException::MissingIdentityKeyId, "Identity key id wasn't provided"},
        OrderCase{"KeyIdFormat",
                  [](auto& in, auto&) { in.identity_key_id = "7c9e6679-7425-40de-944b"; }, 7,
                  CxCoreException::InvalidInputUUID,
                  "Invalid format of identity key id input. Reason: " +
                      parserMessage("7c9e6679-7425-40de-944b")},
        OrderCase{"EmptyPublicKeyBeforeEmptyPrivateKey",
                  [](auto& in, auto&) {
                      in.public_key_b64.clear();
                      in.private_key_b64.clear();
                  },
                  7, CxCoreException::MissingPublicKey, "Public key wasn't provided"},
        OrderCase{"EmptyPrivateKeyBeforeOrganisation",
                  [](auto& in, auto& b2b) {
                      in.private_key_b64.clear();
                      b2b->root_folder_id.clear();
                  },
                  7, CxCoreException::MissingPrivateKey, "Private key wasn't provided"},
        OrderCase{"OneEmptyOrganisationText",
                  [](auto&, auto& b2b) { b2b->root_folder_secret_private_key_b64.clear(); }, 7,
                  CxCoreException::B2BKeysNotProvided,
                  "B2B keys not provided when user set B2B mode"},
        OrderCase{"SecretKeyOfAnotherPair",
                  [](auto& in, auto&) { in.private_key_b64 = toB64(newSigningPair().secretKey); },
                  3, zkapi::ZkApiException::SignatureValidationFailed,
                  "Signature validation failed"},
        OrderCase{"OrganisationKeyNotBase64",
                  [](auto&, auto& b2b) { b2b->organization_public_key_b64 = "not base64"; }, 1,
                  cxcrypto::CryptoException::Base64DecodeFailed, "Decode from base64 failed"}),
    [](const auto& info) { return info.param.name; });

input_identity_data_encrypted encrypted(const RawPair& pair, const std::string& password) {
    return encryptedInput(pair, password, kTestCost.operations, kTestCost.memoryBytes);
}

using EncryptedCase = CheckCase<input_identity_data_encrypted>;

class EncryptedIdentityChecks : public testing::TestWithParam<EncryptedCase> {};

TEST_P(EncryptedIdentityChecks, RunInOrderAndKeepTheOldIdentity) {
    const TestIdentity next = businessIdentity();
    expectRefused(GetParam(), encrypted(next.keys, "master password"), next.b2bInput());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncryptedIdentityChecks,
    testing::Values(
        EncryptedCase{"EmptyIdentityIdFirst", [](auto& in, auto&) { in = {}; }, 7,
                      CxCoreException::MissingUserUuid, "User uuid wasn't provided"},
        EncryptedCase{"IdentityIdFormat", [](auto& in, auto&) { in.identity_id = "x"; }, 7,
                      CxCoreException::InvalidInputUUID,
                      "Invalid format of identity id input. Reason: " + parserMessage("x")},
        EncryptedCase{"EmptyPasswordBeforeEmptyKeyId",
                      [](auto& in, auto&) {
                          in.master_password.clear();
                          in.identity_key_id.clear();
                      },
                      7, CxCoreException::MissingMasterpassword, "Master password wasn't provided"},
        EncryptedCase{"EmptyKeyId", [](auto& in, auto&) { in.identity_key_id.clear(); }, 7,
                      CxCoreException::MissingIdentityKeyId, "Identity key id wasn't provided"},
        EncryptedCase{"KeyIdFormat", [](auto& in, auto&) { in.identity_key_id = "k"; }, 7,
                      CxCoreException::InvalidInputUUID,
                      "Invalid format of identity key id input. Reason: " + parserMessage("k")},
        EncryptedCase{"EmptySaltBeforeEmptyPublicKey",
                      [](auto& in, auto&) {
                          in.salt_b64.clear();
                          in.public_key_b64.clear();
                      },
                      7, CxCoreException::MissingSalt, "Salt wasn't provided"},
        EncryptedCase{"EmptyPublicKey", [](auto& in, auto&) { in.public_key_b64.clear(); }, 7,
                      CxCoreException::MissingPublicKey, "Public key wasn't provided"},
        EncryptedCase{"EmptyPrivateKey",
                      [](auto& in, auto&) {
                          in.encrypted_private_key_b64.clear();
                          in.private_signature_b64.clear();
                      },
                      7, CxCoreException::MissingPrivateKey, "Private key wasn't provided"},
        EncryptedCase{"EmptySignatureBeforeOrganisation",
                      [](auto& in, auto& b2b) {
                          in.private_signature_b64.clear();
                          b2b->organization_key_id.clear();
                      },
                      7, CxCoreException::MissingPrivateSignature,
                      "Private signature wasn't provided"},
        EncryptedCase{
            "OneEmptyOrganisationText", [](auto&, auto& b2b) { b2b->organization_key_id.clear(); },
            7, CxCoreException::B2BKeysNotProvided, "B2B keys not provided when user set B2B mode"},
        EncryptedCase{"WrongMasterPassword",
                      [](auto& in, auto&) { in.master_password = "master passworD"; }, 1,
                      cxcrypto::CryptoException::AeadDecryptionFailed, "Decryption failed"},
        EncryptedCase{"TamperedKeyText",
                      [](auto& in, auto&) {
                          in.encrypted_private_key_b64[3] =
                              in.encrypted_private_key_b64[3] == 'Q' ? 'R' : 'Q';
                      },
                      3, zkapi::ZkApiException::SignatureValidationFailed,
                      "Signature validation failed"}),
    [](const auto& info) { return info.param.name; });

TEST(AccountIdentity, TheRightMasterPasswordSetsTheBusinessIdentity) {
    const TestIdentity next = businessIdentity();
    Account account(encrypted(next.keys, "pw"), session(), next.b2bInput(), kTestCost);
    EXPECT_TRUE(account.isB2B());
    EXPECT_TRUE(account.getIdentityData().keypair.privateKey == next.data().keypair.privateKey);
}

TEST(AccountIdentity, DecodedIdentityNeedsUuidIdentifiers) {
    Account account(session());
    identity_data identity = personalIdentity().data();
    identity.identity_key_id = "nope";
    EXPECT_CX_THROW(account.updateIdentityData(identity), CxCoreException,
                    CxCoreException::InvalidInputUUID,
                    "Invalid format of identity key id input. Reason: " + parserMessage("nope"));
    EXPECT_CX_THROW(account.getIdentityData(), CxCoreException, CxCoreException::NotInitialized,
                    "Identity data is not initialized");
}

TEST(AccountConcurrency, ReadersSeeWholeIdentitiesWhileTheyAreReplaced) {
    const TestIdentity personal = personalIdentity();
    const TestIdentity business = businessIdentity();
    const identity_data personalData = personal.data();
    const identity_data businessData = business.data();
    Account account(session(), personalData);
    std::atomic<bool> stop = false;
    std::atomic<int> torn = 0;  // a key pair that belongs to neither identity
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const identity_data seen = account.getIdentityData();
                const bool isBusiness = seen.b2b.has_value();
                const auto& expected = isBusiness ? businessData : personalData;
                if (!(seen.keypair.publicKey == expected.keypair.publicKey)) {
                    ++torn;
                }
                (void)account.getToken();
                (void)account.isB2B();
                (void)account.getSessionInfo();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        account.updateIdentityData(i % 2 ? personalData : businessData);
        account.updateToken("token-" + std::to_string(i));
        account.updateSessionInfo({"t", "https://a.example", ""});
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(torn, 0);
}

}  // namespace
