// A new locker's keys: their lengths, their freshness, and a signing key whose public half is the
// one the core derives from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/CommonError.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "identity/crypto/CryptoToolbox.h"
#include "lockers/records/NewLockerKeys.h"
#include "lockers/testing/RefusingCrypto.h"

namespace {

using cofferix::generateContainerKeys;

TEST(ContainerKeysGeneration, GivesTheLockerItsThreeKeysAndCarriesItsIdentity) {
    const cofferix::CryptoToolbox toolbox;
    const cofferix::LockerCreationProperties properties =
        generateContainerKeys(toolbox, "0a1b", "Work", true);

    EXPECT_EQ(properties.itemId, "0a1b");
    EXPECT_EQ(properties.name, "Work");
    EXPECT_TRUE(properties.isRemote);
    EXPECT_EQ(properties.volumeKey.size(), 32u);
    EXPECT_EQ(properties.encryptionSecretKey.size(), 32u);
    EXPECT_EQ(properties.signingSecretKey.size(), 64u);

    const auto publicHalf = CXIdentityCrypto::ed25519PublicKeyOf(properties.signingSecretKey);
    ASSERT_TRUE(publicHalf.ok());
    const auto secret = properties.signingSecretKey.bytes();
    EXPECT_TRUE(std::equal(secret.begin() + 32, secret.end(), publicHalf.value().begin(),
                           publicHalf.value().end()));
    EXPECT_TRUE(CXIdentityCrypto::x25519PublicKeyOf(properties.encryptionSecretKey).ok());
}

TEST(ContainerKeysGeneration, TwoCallsGiveDifferentKeys) {
    const cofferix::CryptoToolbox toolbox;
    const auto first = generateContainerKeys(toolbox, "0a1b", "One", false);
    const auto second = generateContainerKeys(toolbox, "0a1b", "One", false);
    const auto differ = [](const CXSecretBytes& a, const CXSecretBytes& b) {
        return !std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin(), b.bytes().end());
    };
    EXPECT_TRUE(differ(first.volumeKey, second.volumeKey));
    EXPECT_TRUE(differ(first.encryptionSecretKey, second.encryptionSecretKey));
    EXPECT_TRUE(differ(first.signingSecretKey, second.signingSecretKey));
    EXPECT_FALSE(first.isRemote);
}

TEST(ContainerKeysGeneration, TheVersionsConvertFromTheirOneValueOnly) {
    EXPECT_EQ(cofferix::lockerVersionFromRaw(3), cofferix::LockerVersion::v3);
    EXPECT_EQ(cofferix::cryptoVersionFromRaw(1), cofferix::CryptoVersion::v1);
    for (const int other : {0, 1, 2, 4}) {
        EXPECT_FALSE(cofferix::lockerVersionFromRaw(other)) << other;
    }
    for (const int other : {0, 2, 3}) {
        EXPECT_FALSE(cofferix::cryptoVersionFromRaw(other)) << other;
    }
}

}  // namespace

namespace {

TEST(ContainerKeysGeneration, EachRefusedStepFailsWithItsError) {
    using Refusals = lockerstest::RefusingCrypto::Refusals;
    using Case = cofferix::CommonError::Case;
    struct Row {
        const char* name;
        Refusals refusals;
        Case error;
    };
    for (const Row& row :
         {Row{"random bytes", {.randomBytes = true}, Case::generateRandomBytesFailed},
          Row{"signing pair", {.ed25519KeyPair = true}, Case::generatingKeyPairFailed},
          Row{"box pair", {.x25519KeyPair = true}, Case::generatingKeyPairFailed}}) {
        const cofferix::CryptoToolbox toolbox(
            std::make_shared<lockerstest::RefusingCrypto>(row.refusals));
        try {
            generateContainerKeys(toolbox, "0a1b", "Work", false);
            ADD_FAILURE() << row.name;
        } catch (const cofferix::CommonError& error) {
            EXPECT_EQ(error.kind(), row.error) << row.name;
        }
    }
}

}  // namespace
