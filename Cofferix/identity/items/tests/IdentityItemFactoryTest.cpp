#include <gtest/gtest.h>

#include <QUuid>
#include <regex>

#include "dispatch/testing/MainLoop.h"
#include "identity/items/KeyPairHandler.h"
#include "identity/items/RootFolderItemCreationError.h"
#include "itemstest/ItemsHarness.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ScriptedFolderItemsService.h"

namespace itemstest {
namespace {

using cofferix::CommonError;
using cofferix::RootFolderItemCreationError;

// An organisation key whose two key pairs the test holds.
struct TestOrganization {
    CXKeyPair itemKeys;
    CXKeyPair secretKeys;
    cofferix::UserOrganizationKey key;
};

class IdentityItemFactory : public ItemsHarness {
public:
    TestOrganization organization(std::vector<std::string> itemTypes) const {
        TestOrganization org{
            m_toolbox->generateSigningKeyPair(), m_toolbox->generateSigningKeyPair(), {}};
        org.key.uuid = "org-key-1";
        org.key.organizationUuid = "org-1";
        org.key.itemPublicKey = m_toolbox->encodeBase64(org.itemKeys.publicKey);
        org.key.secretPublicKey = m_toolbox->encodeBase64(org.secretKeys.publicKey);
        int n = 0;
        for (const auto& type : itemTypes) {
            org.key.items.push_back(
                {"org-item-" + std::to_string(n++), "folder", "cHVi", "cHVi", type});
        }
        return org;
    }

    api::LockerItem rootFolder(const TestOrganization& org) const {
        return m_factory.makeRootFolderItem(newId(), me.keyId, me.keys.secretKey, me.keys.publicKey,
                                            org.key);
    }

    static std::string newId() {
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    }

    // The organisation's own opening of the item's two private keys.
    void expectOrganizationOpens(const api::LockerItem& item, const TestOrganization& org) const {
        const auto itemKey = m_toolbox->openSealedBoxWithSigningKeys(
            item.organizationEncryptedItemPrivateKey.value(), org.itemKeys.secretKey,
            org.itemKeys.publicKey);
        const auto secretKey = m_toolbox->openSealedBoxWithSigningKeys(
            item.organizationEncryptedSecretPrivateKey.value(), org.secretKeys.secretKey,
            org.secretKeys.publicKey);
        EXPECT_TRUE(std::ranges::equal(itemKey.bytes(), openItemPrivateKey(item).bytes()));
        EXPECT_TRUE(std::ranges::equal(secretKey.bytes(), openSecretPrivateKey(item).bytes()));
        EXPECT_EQ(item.organizationKeyId, org.key.uuid);
    }
};

TEST_F(IdentityItemFactory, TwoItemsOfTheSameSettingsShareNoKeyAndBothOpenToThem) {
    const api::StorageValues settings{{"launched_count", "3"}, {"view_mode", "grid"}};
    const auto first = postItem(makeItem(settings));
    const auto second = postItem(makeItem(settings));

    EXPECT_NE(first.publicKey, second.publicKey);
    EXPECT_NE(first.itemKey.encryptedItemPrivateKey, second.itemKey.encryptedItemPrivateKey);
    EXPECT_NE(first.encryptedValueKey, second.encryptedValueKey);
    EXPECT_NE(first.value, second.value);
    const auto nonce = [&](const api::LockerItem& item) {
        auto bytes = m_toolbox->decodeBase64(item.value, CXBase64Variant::standard).value();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 24);
    };
    EXPECT_NE(nonce(first), nonce(second));
    const std::string json =
        R"([{"key":"launched_count","value":"3"},{"key":"view_mode","value":"grid"}])";
    const std::regex localTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6})");
    for (const auto* item : {&first, &second}) {
        EXPECT_EQ(decryptValue(*item), json);
        EXPECT_EQ(decryptSecret(*item), "\"\"");
        EXPECT_TRUE(std::regex_match(item->valueVersion, localTime)) << item->valueVersion;
        EXPECT_TRUE(std::regex_match(item->secretVersion.value(), localTime));
        EXPECT_EQ(item->version, "1.2.0");
        EXPECT_EQ(item->dekInfo, "XChaCha20-Poly1305-IETF");
        EXPECT_FALSE(item->organizationKeyId.has_value());
    }
    // Both were accepted, every signature checked, and are listed as sent.
    EXPECT_EQ(listed(first.id).value, first.value);
}

TEST_F(IdentityItemFactory, MigratedLockerBecomesAFolderItemThatOpensToItsValue) {
    const auto value = api::decodeJson<cofferix::FolderItemValue>(std::string_view(R"({
        "name": "Photos", "item_id": "0b1f0d7e-35b5-4cf1-9a55-6d3f6b0c2a11", "crypto_version": 3,
        "keys": {"container_encryption_secret_key": "ZW5j", "container_signing_secret_key": "c2ln",
                 "volume_key": "dm9s"}})"));
    const cofferix::FolderItemMigrationable& migration = m_factory;
    const auto item = postItem(migration.createItem(value, "folder", newId(), me.keyId,
                                                    me.keys.publicKey, me.keys.secretKey));

    EXPECT_EQ(item.type, "folder");
    const std::string opened = decryptValue(item);
    EXPECT_EQ(opened, api::writeValue(value).dump());
    EXPECT_EQ(
        api::decodeJson<cofferix::FolderItemValue>(std::string_view(opened)).keys.volumeKey.text(),
        value.keys.volumeKey.text());
    EXPECT_EQ(decryptSecret(item), "\"\"");
    EXPECT_EQ(listed(item.id).value, item.value);
}

TEST_F(IdentityItemFactory, RootFolderGoesIntoTheFirstVaultsItemAndNeedsOne) {
    const auto org = organization({"groups", "vaults", "vaults"});
    const auto root = rootFolder(org);
    EXPECT_EQ(root.type, "folder");
    ASSERT_TRUE(root.organizationItemKey.has_value());
    EXPECT_EQ(root.organizationItemKey->folderId, "org-item-1");
    EXPECT_EQ(root.organizationItemKey->identityKeyId, "00000000-0000-0000-0000-000000000000");
    // The organisation's entry seals the same item private key as the owner's.
    api::LockerItem viaOrganizationEntry = root;
    viaOrganizationEntry.itemKey.encryptedItemPrivateKey =
        root.organizationItemKey->encryptedItemPrivateKey;
    EXPECT_TRUE(std::ranges::equal(openItemPrivateKey(viaOrganizationEntry).bytes(),
                                   openItemPrivateKey(root).bytes()));
    EXPECT_EQ(decryptValue(root), "\"\"");
    expectOrganizationOpens(root, org);

    try {
        rootFolder(organization({"groups", "groups"}));
        ADD_FAILURE() << "made a root folder without a vaults item";
    } catch (const RootFolderItemCreationError& error) {
        EXPECT_EQ(error.kind(), RootFolderItemCreationError::Case::missingOrganizationVault);
    }
}

TEST_F(IdentityItemFactory, OptionItemOfAMemberCarriesItsOwnKeysForTheOrganization) {
    const auto org = organization({"vaults"});
    const auto item = m_factory.makeOptionItem(newId(), {{"k", "v"}}, me.keyId, me.keys.publicKey,
                                               me.keys.secretKey, org.key);
    EXPECT_EQ(item.type, "option");
    EXPECT_FALSE(item.organizationItemKey.has_value());
    expectOrganizationOpens(item, org);
}

// The key pair of the user's items, with the folder items cache over a scripted listing.
class KeyPairCase : public IdentityItemFactory {
public:
    enum class Root { none, genuine, swappedPublicKey, swappedSignature };

    cofferix::ItemsKeyPair keyPairWith(Root root, bool member, bool withKeys = true) {
        auto scripted = std::make_shared<userstoretest::ScriptedFolderItemsService>();
        auto repository = cofferix::FolderItemsStorageRepository::create(scripted, m_log.logger());
        api::CofferixItems response;
        if (root != Root::none) {
            auto folder = makeItem({}, "folder");
            const auto other = makeItem({}, "folder");
            if (root == Root::swappedPublicKey) {
                folder.publicKey = other.publicKey;
            } else if (root == Root::swappedSignature) {
                folder.itemKey.itemSignature = other.itemKey.itemSignature;
            }
            m_root = folder;
            response.items.push_back(folder);
        }
        bool stored = false;
        repository->fetchAndSaveToStorage(false, nullptr, [&](const auto&) { stored = true; });
        scripted->respond(0, response);
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return stored; }));

        storeUser(me, member);
        auto user = cofferix::currentUser(*m_settings).value();
        if (!withKeys) {
            user.identity->keys.reset();
        }
        return cofferix::KeyPairHandler(*repository, m_log.logger())
            .keyPair(user, me.keys.secretKey);
    }

    api::LockerItem m_root;
};

TEST_F(KeyPairCase, AMemberOpensItemsWithTheCheckedRootFolderPairOthersWithTheirOwn) {
    const auto own = keyPairWith(Root::genuine, false);
    EXPECT_EQ(own.publicKey, me.keys.publicKey);
    EXPECT_TRUE(std::ranges::equal(own.privateKey.bytes(), me.keys.secretKey.bytes()));

    const auto root = keyPairWith(Root::genuine, true);
    EXPECT_EQ(m_toolbox->encodeBase64(root.publicKey), m_root.publicKey);
    EXPECT_TRUE(std::ranges::equal(root.privateKey.bytes(), openItemPrivateKey(m_root).bytes()));
}

TEST_F(KeyPairCase, FailuresTable) {
    struct Case {
        Root root;
        bool member;
        bool withKeys;
        CommonError::Case expected;
        const char* logged;
    };
    const Case cases[] = {
        {Root::genuine, true, false, CommonError::Case::identityPublicKeyNotFound, nullptr},
        {Root::none, true, true, CommonError::Case::rootFolderNotFound, nullptr},
        {Root::swappedPublicKey, true, true, CommonError::Case::failedToDecryptMessage,
         "does not match the root folder's public key"},
        {Root::swappedSignature, true, true, CommonError::Case::failedToDecryptMessage,
         "the item signature does not verify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        try {
            keyPairWith(c.root, c.member, c.withKeys);
            ADD_FAILURE() << "a key pair was given";
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), c.expected);
        }
        if (c.logged) {
            EXPECT_EQ(m_log.count(c.logged), 1u);
        }
    }
}

}  // namespace
}  // namespace itemstest
