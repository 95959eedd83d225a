/*
 * Checks the share payload that is built from a list of addresses, a set of trust keys and the
 * cached item. An address with a trust key gets a grant, in which the item's private keys are
 * sealed to the recipient and signed; an address without one gets a signed invitation. The tests
 * open the sealed keys with the matching pairs, verify the signatures, and then look at failures:
 * a recipient without a key, a signature that is refused, and a cached item whose sealed key was
 * exchanged.
 */
#include <gtest/gtest.h>

#include <QUuid>

#include "ShareHarness.h"
#include "identity/testing/ForwardingCrypto.h"

namespace componenttest {
namespace {

using namespace cofferix;

// The library's crypto, refusing to sign one text.
class RefusingSigner final : public identitytest::ForwardingCrypto {
public:
    explicit RefusingSigner(std::string refused) : m_refused(std::move(refused)) {}
    CXCryptoResult<Bytes> signText(const CXSecretBytes& secretKey,
                                   std::string_view text) const override {
        // The comparison is with the whole text. For an invitation that is address plus item id,
        // so one address can be refused while the others are signed.
        if (text == m_refused) {
            return CXErrorInfo(static_cast<std::int32_t>(CXIdentityCryptoError::signingFailed),
                               "refused by the test");
        }
        return library().signText(secretKey, text);
    }

private:
    std::string m_refused;
};

// The payload services over the emulator, for the signed-in `me` whose item is shared.
class SharePayloads : public ShareHarness {
protected:
    void SetUp() override {
        ShareHarness::SetUp();
        m_recipient = newPerson();
    }

    // An empty pendingToolbox falls through to payloads(), which then uses the harness's own
    // toolbox for the invitations too.
    Outcome<api::ShareItemModel> payload(const ShareRequestInput& in,
                                         const std::vector<api::IdentitiesTrustKeysResponse>& keys,
                                         std::shared_ptr<const CryptoToolbox> pendingToolbox = {}) {
        return await(payloads(std::move(pendingToolbox))->createPayload(in, keys, nullptr));
    }
    // The sealed key opened with the pair, as Base64 text to compare.
    std::string opened(const std::string& sealed, const CXKeyPair& keys) const {
        return m_toolbox->encodeBase64(
            m_toolbox->openSealedBoxWithSigningKeys(sealed, keys.secretKey, keys.publicKey)
                .bytes());
    }
    std::string text(const CXSecretBytes& key) const {
        return m_toolbox->encodeBase64(key.bytes());
    }

    Person m_recipient;
};

TEST_F(SharePayloads, OnlyPendingAddressesGiveNoKeysAndEveryInvitationEvenWhenTheItemFails) {
    for (const bool itemFails : {false, true}) {
        SCOPED_TRACE(itemFails ? "the fresh item fails" : "the fresh item comes");
        if (itemFails) {
            // The fault is added in the second pass only, so the first pass and the harness's own
            // fetch in SetUp meet a working server.
            addFault({{"path", "/v2/users/identities/items"}, {"method", "GET"}, {"status", 500}});
        }
        // No trust keys are passed, so the addresses are all pending. The first one is given twice
        // on purpose: the list is not reduced to distinct addresses, and three invitations are
        // expected.
        const auto outcome =
            payload(input({"first@example.org", "second@example.org", "first@example.org"}), {});
        ASSERT_TRUE(outcome.completed)
            << (outcome.commonError() ? outcome.commonError()->what() : "");
        ASSERT_EQ(outcome.values.size(), 1u);
        const api::ShareItemModel& model = outcome.values[0];
        // keys must be present and empty, which is not the same as an absent optional.
        ASSERT_TRUE(model.keys);
        EXPECT_TRUE(model.keys->empty());
        ASSERT_TRUE(model.pendings);
        ASSERT_EQ(model.pendings->size(), 3u);
        for (const auto& pending : *model.pendings) {
            EXPECT_TRUE(pendingVerifies(pending)) << pending.email;
            // The value comes from the cached item, which is why it is there even when the fresh
            // item fails.
            EXPECT_EQ(pending.dekInfo, m_cached.dekInfo);
        }
        EXPECT_EQ(model.sharerEmail, me.email);
        EXPECT_EQ(model.sharerIdentityKeyId, me.keyId);
        EXPECT_EQ(model.lockerName, "Photos");
    }
}

// With rootFolder set, the keys are sealed to the folder's two public keys; without it, both are
// sealed to the recipient's identity key.
struct TargetCase {
    const char* name;
    bool rootFolder;
};

class GrantTargets : public SharePayloads, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(GrantTargets, BothKeysOpenWithTheTargetsKeysAndEverySignatureVerifies) {
    api::IdentitiesTrustKeysResponse key = trustKeyOf(m_recipient);
    const CXKeyPair folderKeys = m_toolbox->generateSigningKeyPair();
    // The folder has separate pairs for the item key and the secret key, so sealing to the wrong
    // one of the two shows up when the key is opened.
    const CXKeyPair folderSecretKeys = m_toolbox->generateSigningKeyPair();
    const std::string folderId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    if (GetParam().rootFolder) {
        key.rootFolder = api::IdentitiesTrustKeysRootFolder{
            m_toolbox->encodeBase64(folderKeys.publicKey), folderId,
            m_toolbox->encodeBase64(folderSecretKeys.publicKey)};
    }
    const auto outcome = payload(input({m_recipient.email}), {key});
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    const api::ShareItemModel& model = outcome.values.at(0);
    ASSERT_EQ(model.keys->size(), 1u);
    EXPECT_TRUE(model.pendings->empty());
    const api::ShareWithUserModel& grant = model.keys->at(0);
    EXPECT_EQ(grant.email, m_recipient.email);
    EXPECT_EQ(grant.identityKeyId, m_recipient.keyId);
    EXPECT_EQ(grant.folderId, GetParam().rootFolder ? std::optional(folderId) : std::nullopt);
    // In the identity case both targets are the recipient's own pair, and the grant carries no
    // folder id.
    const CXKeyPair& itemTarget = GetParam().rootFolder ? folderKeys : m_recipient.keys;
    const CXKeyPair& secretTarget = GetParam().rootFolder ? folderSecretKeys : m_recipient.keys;
    // Compares the opened key with the one the item was created with, so a key that merely opens
    // is not enough.
    EXPECT_EQ(opened(grant.encryptedItemPrivateKey, itemTarget), text(m_item.valueKeys.secretKey));
    ASSERT_TRUE(grant.encryptedSecretPrivateKey);
    EXPECT_EQ(opened(*grant.encryptedSecretPrivateKey, secretTarget),
              text(m_item.secretKeys.secretKey));

    const std::string& sealed = grant.encryptedItemPrivateKey;
    const std::string& sealedSecret = *grant.encryptedSecretPrivateKey;
    // The signatures cover the sealed text. The sealed item key is signed by the item's value key
    // and by the sharer; the sealed secret is signed by the secret key, by the sharer and also by
    // the value key, which ties the secret to the item.
    EXPECT_TRUE(verifies(sealed, grant.itemSignature, m_item.valueKeys.publicKey));
    EXPECT_TRUE(verifies(sealed, grant.sharerSignature.value(), me.keys.publicKey));
    EXPECT_TRUE(verifies(sealedSecret, grant.secretSignature.value(), m_item.secretKeys.publicKey));
    EXPECT_TRUE(verifies(sealedSecret, grant.secretSharerSignature.value(), me.keys.publicKey));
    EXPECT_TRUE(
        verifies(sealedSecret, grant.itemSecretSignature.value(), m_item.valueKeys.publicKey));
    // The item signature must not pass for the sealed secret, so mixing up the two texts cannot go
    // unnoticed.
    EXPECT_FALSE(verifies(sealedSecret, grant.itemSignature, m_item.valueKeys.publicKey));
}

INSTANTIATE_TEST_SUITE_P(Table, GrantTargets,
                         ::testing::Values(TargetCase{"ToTheRootFolder", true},
                                           TargetCase{"ToTheIdentity", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharePayloads, ARecipientWithNeitherRootFolderNorKeyFailsTheWholeList) {
    api::IdentitiesTrustKeysResponse keyless = trustKeyOf(m_recipient);
    // trustKeyOf sets no root folder, so clearing the public key leaves nothing to seal to.
    keyless.publicKey.reset();
    const Person other = newPerson();
    const auto outcome =
        payload(input({other.email, m_recipient.email}), {trustKeyOf(other), keyless});
    EXPECT_TRUE(outcome.failedWith(CommonError::Case::identityPublicKeyNotFound));
    EXPECT_TRUE(outcome.values.empty());
    EXPECT_TRUE(sent("/v2/users/identities/items/share").empty());
}

TEST_F(SharePayloads, APendingAddressWhoseSigningIsRefusedIsLeftOut) {
    // The refused text must match what is signed to the byte, so it uses m_cached.id and has no
    // separator.
    const auto refusing = std::make_shared<const CryptoToolbox>(
        std::make_shared<const RefusingSigner>("refused@example.org" + m_cached.id));
    // The refused address stands in the middle, which shows that the list goes on after it and
    // keeps its order. The outcome is still completed, unlike for a recipient without a key.
    const auto outcome = payload(
        input({"kept@example.org", "refused@example.org", "also@example.org"}), {}, refusing);
    ASSERT_TRUE(outcome.completed);
    std::vector<std::string> invited;
    for (const auto& pending : *outcome.values.at(0).pendings) {
        invited.push_back(pending.email);
    }
    EXPECT_EQ(invited, (std::vector<std::string>{"kept@example.org", "also@example.org"}));
}

TEST_F(SharePayloads, ACachedItemWithAnotherSealedKeyIsRefusedBeforeAnythingIsSealed) {
    // A key of the service's choosing, sealed to the sharer: it opens, but the item's signature
    // does not cover it.
    const CXKeyPair chosen = m_toolbox->generateSigningKeyPair();
    ShareRequestInput swapped = input({m_recipient.email});
    // Just the sealed key is exchanged and the rest of the cached item stays. It is sealed to the
    // sharer's own public key, so opening it succeeds and the signature check is what has to
    // refuse it.
    swapped.lockerItem.itemKey.encryptedItemPrivateKey = m_toolbox->encodeBase64(
        m_toolbox->sealToSigningKey(me.keys.publicKey, chosen.secretKey.bytes()));
    const auto outcome = payload(swapped, {trustKeyOf(m_recipient)});
    EXPECT_TRUE(outcome.failedWith(CommonError::Case::signatureValidationFailed));
    EXPECT_TRUE(sent("/v2/users/identities/items/share").empty());
}

}  // namespace
}  // namespace componenttest
