/*
 * Checks the validation of a set of organisation keys in its two forms, raw bytes and base64 text.
 * A test starts from freshly generated keys that fit together, lets a case spoil one or more
 * fields, and expects the error of the check that comes first. Since some cases spoil several
 * fields at once, the tables fix the order of the checks as well as their codes and messages.
 * Failures of both forms go through one helper that compares the code and the text behind the
 * error prefix.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cxexception/CxException.h"
#include "cxrecords/OrganizationKeysCheck.h"

namespace cxcore {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kOrgKeyId = "5d0b9f0e-7c4f-4f8e-9a3b-1c2d3e4f5a6b";
const std::string kRootFolderId = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";

// A fresh libsodium signing pair. The buffers get their full size from the member initialisers,
// which run before the constructor body lets the library write into them. The 64-byte private key
// is a 32-byte seed followed by the 32-byte public key, a layout one case below depends on.
struct Pair {
    Bytes publicKey = Bytes(crypto_sign_PUBLICKEYBYTES);
    Bytes privateKey = Bytes(crypto_sign_SECRETKEYBYTES);
    Pair() { crypto_sign_keypair(publicKey.data(), privateKey.data()); }
};

std::string base64(const Bytes& bytes) {
    // The macro counts the terminating zero that the encoder writes, and the resize below drops it
    // again. For a 32-byte key that is 45 characters cut to 44.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

// The organisation keys as plain fields, so a case can spoil one of them.
struct Keys {
    std::string organizationKeyId = kOrgKeyId;
    // Just the public half is kept and the rest of the temporary pair is dropped, as the set has
    // no private half for either organisation key.
    Bytes organizationPublicKey = Pair().publicKey;
    Bytes organizationSecretPublicKey = Pair().publicKey;
    std::string rootFolderId = kRootFolderId;
    Pair rootFolder;
    Pair rootFolderSecret;

    // Builds the record from the fields as they stand, so it has to be called after a case has
    // spoiled them.
    B2bData bytes() const {
        return B2bData(organizationKeyId, organizationPublicKey, organizationSecretPublicKey,
                       rootFolderId, rootFolder.publicKey, SecretBytes(rootFolder.privateKey),
                       rootFolderSecret.publicKey, SecretBytes(rootFolderSecret.privateKey));
    }
};

struct Case {
    // Also becomes the last part of the test's name, so it must be unique within its table and
    // free of blanks and punctuation.
    const char* name;
    std::function<void(Keys&)> spoil;
    std::uint32_t code;
    std::string message;  // after "Error CC-TTTTT: "
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Handles CxException alone; an exception of another type leaves the helper and is reported by
// GoogleTest as a failure. When nothing is thrown, ADD_FAILURE records that and the helper returns
// normally.
void expectFailure(const std::function<void()>& check, const Case& c) {
    try {
        check();
        ADD_FAILURE() << "accepted";
    } catch (const cxexception::CxException& e) {
        EXPECT_EQ(e.errorCode(), c.code);
        const std::string what = e.what();
        // Cuts after the first colon and blank only. In the identifier cases the message itself
        // contains "Error 06-00000: ", and that inner prefix stays part of the comparison.
        EXPECT_EQ(what.substr(what.find(": ") + 2), c.message) << what;
    }
}

const std::string kMismatch =
    "Invalid format of root folder private key input. Reason: it does not belong to the root "
    "folder public key";
const std::string kSecretMismatch =
    "Invalid format of root folder secret private key input. Reason: it does not belong to the "
    "root folder secret public key";

TEST(OrganizationKeysCheck, MatchingKeysOfBothFormsPass) {
    const Keys keys;
    EXPECT_NO_THROW(checkOrganizationKeys(keys.bytes()));
    // In this form the private keys sit in SecretBytes as base64 characters, so decoding them is
    // part of what the check does.
    EXPECT_NO_THROW(checkOrganizationKeys(
        B2bB64Data(keys.organizationKeyId, base64(keys.organizationPublicKey),
                   base64(keys.organizationSecretPublicKey), keys.rootFolderId,
                   base64(keys.rootFolder.publicKey),
                   SecretBytes::fromText(base64(keys.rootFolder.privateKey)),
                   base64(keys.rootFolderSecret.publicKey),
                   SecretBytes::fromText(base64(keys.rootFolderSecret.privateKey)))));
}

// Bytes form: key lengths in field order, then the pairs, then the two identifiers. Each case
// also spoils what is checked later, to show which check comes first.
class BytesFormOrder : public testing::TestWithParam<Case> {};

TEST_P(BytesFormOrder, FirstFailingCheckWins) {
    Keys keys;
    GetParam().spoil(keys);
    expectFailure([&] { checkOrganizationKeys(keys.bytes()); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, BytesFormOrder,
    testing::Values(
        Case{"OrganizationPublicKeyShort",
             [](Keys& k) {
                 // Were the private key looked at first, the message would read required 64,
                 // provided 10. The expected 32 and 31 can only come from this field.
                 k.organizationPublicKey.resize(31);
                 k.rootFolder.privateKey.resize(10);
                 k.organizationKeyId = "x";
             },
             101006, "Invalid length of input. Required 32, provided 31"},
        Case{"RootFolderPrivateKeyShortBeforeLaterPublicKey",
             [](Keys& k) {
                 // One byte short here and one byte too long in the public key after it: the
                 // reported 64 and 63 show that field order decides, not public keys before
                 // private ones.
                 k.rootFolder.privateKey.resize(63);
                 k.rootFolderSecret.publicKey.resize(33);
             },
             101006, "Invalid length of input. Required 64, provided 63"},
        Case{"SecretPrivateKeyLong", [](Keys& k) { k.rootFolderSecret.privateKey.push_back(0); },
             101006, "Invalid length of input. Required 64, provided 65"},
        Case{"RootFolderPairOfTwoKeysBeforeIdentifiers",
             [](Keys& k) {
                 // The length is right but the key belongs to another pair, so the length checks
                 // pass. The mismatch must then be reported ahead of the malformed identifier.
                 k.rootFolder.privateKey = Pair().privateKey;
                 k.organizationKeyId = "x";
             },
             701008, kMismatch},
        Case{"PublicHalfCopiedIntoAForeignPrivateKey",
             [](Keys& k) {
                 auto foreign = Pair().privateKey;
                 // Offset 32 is where the public half lies inside a libsodium private key. After
                 // the copy that half equals the root folder public key, while the seed in front
                 // still belongs to the other pair. A check that merely compared the stored half
                 // would accept this key, so the expected mismatch requires one that takes the
                 // seed into account.
                 std::copy(k.rootFolder.publicKey.begin(), k.rootFolder.publicKey.end(),
                           foreign.begin() + 32);
                 k.rootFolder.privateKey = foreign;
             },
             701008, kMismatch},
        Case{"SecretPairOfTwoKeys",
             [](Keys& k) { k.rootFolderSecret.publicKey = Pair().publicKey; }, 701008,
             kSecretMismatch},
        Case{"OrganizationKeyIdBeforeRootFolderId",
             [](Keys& k) {
                 // Both identifiers are wrong, and the expected string length of 3 belongs to this
                 // one.
                 k.organizationKeyId = "abc";
                 k.rootFolderId = "";
             },
             701008,
             "Invalid format of organization key id input. Reason: Error 06-00000: Invalid length "
             "of uuid string. Required length: 36, string length: 3"},
        Case{"RootFolderId", [](Keys& k) { k.rootFolderId = "short"; }, 701008,
             "Invalid format of root folder id input. Reason: Error 06-00000: Invalid length of "
             "uuid string. Required length: 36, string length: 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// Base64 form: every text present (nothing decoded otherwise), then decoding in field order,
// then the pairs; identifiers are not looked at.
struct TextCase {
    const char* name;
    std::function<void(std::vector<std::string>&)> spoil;
    std::uint32_t code;
    std::string message;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class Base64FormOrder : public testing::TestWithParam<TextCase> {};

TEST_P(Base64FormOrder, FirstFailingCheckWins) {
    const Keys keys;
    // The cases address these texts by position: 0 is the organisation key id, 1 and 2 the
    // organisation public keys, 3 the root folder id, 4 and 5 the root folder pair, 6 and 7 the
    // secret pair. Odd positions from 5 on are private keys.
    std::vector<std::string> t{keys.organizationKeyId,
                               base64(keys.organizationPublicKey),
                               base64(keys.organizationSecretPublicKey),
                               keys.rootFolderId,
                               base64(keys.rootFolder.publicKey),
                               base64(keys.rootFolder.privateKey),
                               base64(keys.rootFolderSecret.publicKey),
                               base64(keys.rootFolderSecret.privateKey)};
    GetParam().spoil(t);
    const B2bB64Data data(t[0], t[1], t[2], t[3], t[4], SecretBytes::fromText(t[5]), t[6],
                          SecretBytes::fromText(t[7]));
    const auto& c = GetParam();
    // Code 0 marks a case that must be accepted.
    if (c.code == 0) {
        EXPECT_NO_THROW(checkOrganizationKeys(data));
        return;
    }
    // Repacked because the helper takes the other case type. It reads only the code and the
    // message, so the null function is never called.
    expectFailure([&] { checkOrganizationKeys(data); }, Case{c.name, nullptr, c.code, c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Base64FormOrder,
    testing::Values(
        TextCase{"OneEmptyTextBeforeAnyDecoding",
                 [](auto& t) {
                     // This text would fail if decoding had begun, yet the error expected is the
                     // one for the missing text in the last position.
                     t[1] = "not base64!";
                     t[7] = "";
                 },
                 702025, "B2B keys not provided when user set B2B mode"},
        TextCase{"EmptyIdentifier", [](auto& t) { t[0] = ""; }, 702025,
                 "B2B keys not provided when user set B2B mode"},
        TextCase{"BadBase64", [](auto& t) { t[2] = "****"; }, 102000, "Decode from base64 failed"},
        TextCase{"ShortKey", [](auto& t) { t[4] = "AAAA"; }, 102000,
                 "Not enough data to fill buffer while decoding from base64"},
        TextCase{"PairOfTwoKeys", [](auto& t) { t[5] = base64(Pair().privateKey); }, 701008,
                 kMismatch},
        TextCase{"SecretPairOfTwoKeys", [](auto& t) { t[6] = base64(Pair().publicKey); }, 701008,
                 kSecretMismatch},
        TextCase{"IdentifiersNotChecked",
                 [](auto& t) {
                     // Neither text is a uuid, and the bytes form refuses such identifiers; here
                     // it is enough that they are present.
                     t[0] = "org";
                     t[3] = "root";
                 },
                 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cxcore
