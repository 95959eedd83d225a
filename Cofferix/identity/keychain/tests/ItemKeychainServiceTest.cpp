/*
 * Runs the item keychain service against items made and stored through the harness, and checks the
 * opened pairs against keys the harness opens by itself. Most cases go through the stream with a
 * child item that names a folder; the damaged folders are handed straight to openFolderKey. The
 * last case checks the registration of the services in a dependency set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/ItemKeychainService.h"
#include "identity/keychain/KeyStoreServices.h"
#include "identity/keychain/KeychainService.h"
#include "itemstest/ItemsHarness.h"
#include "storage/user/CurrentUser.h"

namespace keychaintest {
namespace {

using cofferix::CommonError;

// The fixture has the same name as the class under test and hides it here, which is why the
// service is written with its namespace throughout.
class ItemKeychainService : public itemstest::ItemsHarness {
public:
    void SetUp() override {
        // Must come first: the folder items service and the settings used below belong to the
        // harness.
        ItemsHarness::SetUp();
        m_keychains =
            std::make_shared<cofferix::ItemKeychainService>(m_folderItems, m_log.logger());
        // Both value() calls throw if no user or identity is stored, so a broken setup stops here
        // and not in a later expectation.
        m_identity = cofferix::currentUser(*m_settings).value().identity.value();
    }

    // The child is never posted. The service reads only its folder id on this path, so the folder
    // alone has to exist in the emulator.
    api::LockerItem childOf(const api::LockerItem& folder) {
        auto child = makeItem({}, "item");
        child.itemKey.folderId = folder.id;
        return child;
    }

    // Waits for the stream to end and returns its values or its error, always opening with the
    // secret key of `me`.
    componenttest::Outcome<cofferix::ItemKeychain> open(const api::LockerItem& item, bool secret) {
        return componenttest::await(
            m_keychains->itemKeychain(item, m_identity, me.keys.secretKey, secret, nullptr));
    }

    std::shared_ptr<cofferix::ItemKeychainService> m_keychains;
    cofferix::CofferixIdentity m_identity;
};

TEST_F(ItemKeychainService, AnItemInNoFolderGetsTheIdentityPairWithoutARequest) {
    // The item is itself of type folder but is filed in none; what counts is the missing folder
    // id, not the type. Asking for the secret pair shows that the flag changes nothing here.
    const auto item = makeItem({}, "folder");
    const auto outcome = open(item, true);
    ASSERT_EQ(outcome.values.size(), 1u);
    const auto& keychain = outcome.values[0];
    EXPECT_EQ(keychain.folderItemId, item.id);
    EXPECT_EQ(keychain.keyChainUuid, me.uuid);
    EXPECT_EQ(keychain.publicKey, m_toolbox->encodeBase64(me.keys.publicKey));
    EXPECT_EQ(keychain.dekInfo, item.dekInfo);
    EXPECT_EQ(keychain.version, item.version);
    EXPECT_TRUE(std::ranges::equal(keychain.privateKey.bytes(), me.keys.secretKey.bytes()));
    // An empty request log for the items path proves the pair was produced without a folder fetch.
    EXPECT_TRUE(sent(cofferix::kIdentityItemsPath).empty());
}

TEST_F(ItemKeychainService, OpensTheParentFoldersSecretPairOrItsOrdinaryOne) {
    // Posted because the service fetches the parent by its id.
    const auto folder = postItem(makeItem({}, "folder"));
    const auto secret = open(childOf(folder), true);
    ASSERT_EQ(secret.values.size(), 1u);
    EXPECT_EQ(secret.values[0].folderItemId, folder.id);
    EXPECT_EQ(secret.values[0].publicKey, folder.secretPublicKey);
    // Comparing with the harness's own opening of the same folder shows that the right one of the
    // two private keys came back.
    EXPECT_TRUE(std::ranges::equal(secret.values[0].privateKey.bytes(),
                                   openSecretPrivateKey(folder).bytes()));

    const auto ordinary = open(childOf(folder), false);
    ASSERT_EQ(ordinary.values.size(), 1u);
    EXPECT_EQ(ordinary.values[0].publicKey, folder.publicKey);
    EXPECT_TRUE(std::ranges::equal(ordinary.values[0].privateKey.bytes(),
                                   openItemPrivateKey(folder).bytes()));
}

TEST_F(ItemKeychainService, AFolderWithoutASealedSecretKeyOpensOnlyItsOrdinaryPair) {
    auto folder = makeItem({}, "folder");
    // Removed before posting, so the stored folder that the service fetches has no sealed secret
    // key either.
    folder.itemKey.encryptedSecretPrivateKey.reset();
    postItem(folder);

    const auto secret = open(childOf(folder), true);
    // The kind arrives unwrapped, unlike the causes in the damaged-key case below.
    EXPECT_TRUE(secret.failedWith(CommonError::Case::shareEncryptedPrivateKeyNotFound));
    const auto ordinary = open(childOf(folder), false);
    ASSERT_EQ(ordinary.values.size(), 1u);
    EXPECT_TRUE(std::ranges::equal(ordinary.values[0].privateKey.bytes(),
                                   openItemPrivateKey(folder).bytes()));
}

TEST_F(ItemKeychainService, AFolderKeyThatDoesNotOpenFailsWithItsCause) {
    const auto other = newPerson();
    const auto folder = makeItem({}, "folder");
    // Each row changes one field of a good folder and names the inner error whose description the
    // wrapping error must carry.
    struct Case {
        const char* what;
        std::function<void(api::LockerItem&)> damage;
        CommonError::Case cause;
    };
    const Case cases[] = {
        {"not Base64", [](auto& f) { f.itemKey.encryptedItemPrivateKey = "%%"; },
         CommonError::Case::convertToBinFailed},
        {"sealed to another identity",
         [&](auto& f) {
             // Valid Base64, so it passes the decoding test, but it is sealed to the other
             // person's public key and the secret key of `me` cannot open it.
             f.itemKey.encryptedItemPrivateKey = m_toolbox->encodeBase64(
                 m_toolbox->sealToSigningKey(other.keys.publicKey, other.keys.secretKey.bytes()));
         },
         CommonError::Case::convertPublicKeyFailed},
        // The service refuses to store such a folder; one handed over all the same is refused.
        {"signed by another folder",
         [&](auto& f) { f.itemKey.itemSignature = makeItem({}, "folder").itemKey.itemSignature; },
         CommonError::Case::convertPublicKeyFailed},
        {"opens to a short key",
         [&](auto& f) {
             // Sealed correctly to `me`, so decryption succeeds; it is the 16-byte result that has
             // to be refused.
             const std::vector<std::uint8_t> shortKey(16, 1);
             f.itemKey.encryptedItemPrivateKey =
                 m_toolbox->encodeBase64(m_toolbox->sealToSigningKey(me.keys.publicKey, shortKey));
         },
         CommonError::Case::convertPublicKeyFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row keeps one row's damage out of the next.
        auto damaged = folder;
        c.damage(damaged);
        try {
            // Called directly, so no damaged folder has to be stored or fetched; the next line is
            // reached only if nothing was thrown.
            m_keychains->openFolderKey(damaged, m_identity, me.keys.secretKey, false);
            ADD_FAILURE() << "a key was opened";
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), CommonError::Case::shareUnableToCreatePrivateKey);
            // The outer kind is the same for all rows, so only the text tells the causes apart.
            // The expected text is built from the cause's own description.
            EXPECT_EQ(error.text(), CommonError(c.cause == CommonError::Case::convertToBinFailed
                                                    ? CommonError::convertToBinFailed()
                                                    : CommonError::convertPublicKeyFailed())
                                        .errorDescription());
        }
    }
}

TEST_F(ItemKeychainService, AnIdentityWithoutKeysGetsNoPair) {
    // The item is in no folder, so this also shows that the check for keys precedes the shortcut
    // that would read them.
    m_identity.keys.reset();
    const auto outcome = open(makeItem({}, "folder"), false);
    EXPECT_TRUE(outcome.failedWith(CommonError::Case::sharePublicKeyNotFound));
}

TEST_F(ItemKeychainService, TheKeyStoreServicesRegisterUnderTheirProtocols) {
    cofferix::DependencySet set;
    // The API component is the one entry the registration needs beforehand; the settings are
    // passed as an argument.
    set.store<cofferix::ItemsApiComponentProtocol>(
        std::make_shared<cofferix::ItemsApiComponent>(m_service));
    cofferix::registerKeyStoreServices(set, m_settings);
    EXPECT_NE(set.resolve<cofferix::FolderItemsServiceProtocol>(), nullptr);
    EXPECT_NE(set.resolve<cofferix::KeychainServiceProtocol>(), nullptr);
    EXPECT_NE(set.resolve<cofferix::ItemKeychainServiceProtocol>(), nullptr);
}

}  // namespace
}  // namespace keychaintest
