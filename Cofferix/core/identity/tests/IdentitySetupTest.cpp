// The identity set-up with the real core library, the emulator and the private keyring.
#include <gtest/gtest.h>

#include <QUuid>
#include <functional>
#include <string>

#include "core/CXCoreClient.h"
#include "core/identity/CXCoreIdentitySetup.h"
#include "core/testing/RealCoreSession.h"
#include "cxinterface/CXCxcoreInterface.h"
#include "identity/keychain/KeychainService.h"
#include "itemstest/ItemsHarness.h"
#include "organizations/services/RootFolderService.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/user/FolderItemsStorageRepository.h"

namespace itemstest {
namespace {

using cofferix::CommonError;
using componenttest::await;

// Gives 36 characters in the 8-4-4-4-12 form, fresh on each call, so ids made by different tests
// do not meet at the emulator.
std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The real organisation step, with its calls counted.
class CountedB2B final : public cofferix::CXCoreAddB2BIdentityServiceProtocol {
public:
    explicit CountedB2B(std::shared_ptr<cofferix::CXCoreAddB2BIdentityServiceProtocol> real)
        : m_real(std::move(real)) {}
    rx::Observable<rx::Unit> addB2BIdentity(const api::LockerItem& rootFolderItem,
                                            const CXSecretBytes& secretKey) override {
        // Counted before forwarding, so a step that then fails on its inputs is counted as well.
        ++calls;
        return m_real->addB2BIdentity(rootFolderItem, secretKey);
    }
    // Atomic because the organisation step runs on whichever thread delivers the base identity,
    // while the test reads the count from its own.
    std::atomic<int> calls{0};

private:
    const std::shared_ptr<cofferix::CXCoreAddB2BIdentityServiceProtocol> m_real;
};

// A root folder item as a hostile or damaged service would hand it over.
class GivenRootFolder final : public cofferix::RootFolderServicePort {
public:
    std::optional<api::LockerItem> rootFolderItem() const override { return item; }
    // A repair that cannot make the folder.
    rx::Observable<api::LockerItem> createRootFolderIfMissing(const CXSecretBytes&) override {
        // Counts the request itself, whether or not the returned stream is subscribed to.
        ++repairs;
        return rx::Observable<api::LockerItem>::create([](rx::Observer<api::LockerItem> observer) {
            // Differs from rootFolderNotFound on purpose: a test can then tell that the set-up put
            // its own error in place of this one.
            observer.onError(std::make_exception_ptr(CommonError::organizationKeyNotFound()));
        });
    }
    // Left empty, it sends a member down the repair path; filled, it is taken as the stored item
    // and no repair is asked for.
    std::optional<api::LockerItem> item;
    int repairs = 0;
};

// The seeded account `me` signed in to a fresh core session, with its secret key in the
// keyring, and the set-up over the real services and the folder items cache of `me`.
class IdentitySetup : public ItemsHarness {
protected:
    // The harness comes first because the steps below use its log, settings and account. The
    // services follow in the order they depend on each other, with the set-up last.
    void SetUp() override {
        ItemsHarness::SetUp();
        m_session = coretest::RealCoreSession::open();
        ASSERT_NE(m_session.core, nullptr);
        m_core = m_session.core;
        m_client = m_session.client;

        m_keychain = cofferix::KeychainService::create(m_log.logger());
        // The base step takes the secret key from the keychain, not from the argument of
        // `setupIdentities`, so it has to be stored here as well.
        m_keychain->saveSecretKey(me.keys.secretKey);
        m_cache = cofferix::FolderItemsStorageRepository::create(m_folderItems, m_log.logger());
        // Shared by every set-up that `makeSetup` builds, so its count runs on when a test swaps
        // the set-up.
        m_b2b =
            std::make_shared<CountedB2B>(std::make_shared<cofferix::CXCoreAddB2BIdentityService>(
                m_settings, m_client, m_log.logger()));
        m_rootFolders = cofferix::RootFolderService::create(m_service, m_cache, m_settings);
        m_setup = makeSetup(m_rootFolders);
    }

    // Reverse order of the set-up: the core session closes while the harness it was opened on
    // still stands.
    void TearDown() override {
        m_session.close();
        ItemsHarness::TearDown();
    }

    // The base identity service made here is owned by the returned set-up alone, and the stream
    // holds it weakly. Tests therefore keep the result in `m_setup`; a set-up dropped early would
    // end its stream without adding anything.
    std::shared_ptr<cofferix::CXCoreIdentitySetup> makeSetup(
        std::shared_ptr<cofferix::RootFolderServicePort> rootFolder) {
        return std::make_shared<cofferix::CXCoreIdentitySetup>(
            std::make_shared<cofferix::CXCoreAddBaseIdentityService>(m_settings, m_keychain,
                                                                     m_client),
            m_b2b, std::move(rootFolder), m_settings, m_log.logger());
    }

    // Runs whatever `m_setup` holds at the time, so a test that needs another port assigns it
    // first. An outcome with neither completion nor error means the stream did not end.
    componenttest::Outcome<rx::Unit> setUp() {
        return await(m_setup->setupIdentities(me.keys.secretKey));
    }

    // Whether the core lists the user's lockers, which it does only with an identity.
    static bool coreListsLockers() { return !CXCxcoreInterface::get()->lockerList().error; }

    // Makes `me` a member of a new organisation whose two key pairs the test holds, at the
    // emulator and in the stored user.
    void joinOrganization() {
        // Separate pairs for items and for secrets. Their public halves go into `m_orgKey`, from
        // which both the emulator's record and the stored user are filled, so the two sides agree.
        m_orgItemKeys = m_toolbox->generateSigningKeyPair();
        m_orgSecretKeys = m_toolbox->generateSigningKeyPair();
        m_orgKey.uuid = newId();
        m_orgKey.organizationUuid = newId();
        m_orgKey.itemPublicKey = m_toolbox->encodeBase64(m_orgItemKeys.publicKey);
        m_orgKey.secretPublicKey = m_toolbox->encodeBase64(m_orgSecretKeys.publicKey);
        m_orgKey.items = {
            {newId(), "folder", m_orgKey.itemPublicKey, m_orgKey.secretPublicKey, "vaults"}};
        m_rootFolderId = newId();
        const auto answer = apitest::emulatorCall(
            "POST", "/_emulator/vaults/identities",
            nlohmann::json{{"user_id", std::to_string(me.account.userId)},
                           {"identity_id", me.uuid},
                           {"identity_key_id", me.keyId},
                           {"public_key", m_toolbox->encodeBase64(me.keys.publicKey)},
                           {"organization",
                            {{"organization_key_id", m_orgKey.uuid},
                             {"root_folder_id", m_rootFolderId},
                             {"item_public_key", m_orgKey.itemPublicKey},
                             {"secret_public_key", m_orgKey.secretPublicKey}}}});
        ASSERT_EQ(answer.status, 201) << answer.body.dump();
        // Has to precede the patch, which edits the stored JSON in place and would be lost if the
        // user were stored after it.
        storeUser(me, true);
        patchStored(cofferix::defaultsKeys::currentUserData, [&](nlohmann::json& user) {
            // Keeps the placeholders readable as Base64: "unused" becomes "dW51c2Vk". The
            // successful member test runs with these values, so the set-up does not depend on
            // opening them.
            const auto text = [&](const std::string& t) {
                return m_toolbox->encodeBase64(std::vector<std::uint8_t>(t.begin(), t.end()));
            };
            user["organization_key"] = {{"uuid", m_orgKey.uuid},
                                        {"organization_uuid", m_orgKey.organizationUuid},
                                        {"encrypted_secret_private_key", text("unused")},
                                        {"encrypted_item_private_key", text("unused")},
                                        {"secret_public_key", m_orgKey.secretPublicKey},
                                        {"item_public_key", m_orgKey.itemPublicKey},
                                        {"item_secret_signature", text("unused")},
                                        {"item_signature", text("unused")},
                                        {"secret_signature", text("unused")},
                                        {"items",
                                         {{{"item_id", m_orgKey.items[0].itemId},
                                           {"type", "folder"},
                                           {"public_key", m_orgKey.itemPublicKey},
                                           {"secret_public_key", m_orgKey.secretPublicKey},
                                           {"item_type", "vaults"}}}}};
        });
    }

    // A root folder item of the organisation, made with its keys.
    api::LockerItem rootFolderItem() const {
        // Needs `joinOrganization` first, which sets the folder id and the organisation key. Two
        // calls give items for the same folder but with different key pairs; the damage cases rely
        // on that.
        return m_factory.makeRootFolderItem(m_rootFolderId, me.keyId, me.keys.secretKey,
                                            me.keys.publicKey, m_orgKey);
    }

    // Fills the folder items cache from the emulator's listing of `me`.
    void fetchFolderItems() {
        // Set once the fetch reports back, whatever the result, so it also ends the wait when the
        // listing holds no root folder. The callback refers to this local, hence the wait before
        // returning.
        bool stored = false;
        m_cache->fetchAndSaveToStorage(false, nullptr, [&](const auto&) { stored = true; });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return stored; }));
    }

    void patchStored(cofferix::DefaultsKey<std::optional<QByteArray>> key,
                     const std::function<void(nlohmann::json&)>& change) {
        // Parses, changes and writes back inside one `update` call. The entry must already exist:
        // `value()` throws on an empty optional.
        m_settings->update(key, [&](std::optional<QByteArray>& data) {
            auto json = nlohmann::json::parse(data.value().toStdString());
            change(json);
            data = QByteArray::fromStdString(json.dump());
        });
    }

    coretest::RealCoreSession m_session;
    // Counts calls that reach the core, by name. Together with `m_b2b` it tells a step that was
    // not started from one that stopped before its core call.
    std::shared_ptr<coretest::CountingCore> m_core;
    std::shared_ptr<cofferix::CXCoreClient> m_client;
    std::shared_ptr<cofferix::KeychainService> m_keychain;
    std::shared_ptr<cofferix::FolderItemsStorageRepository> m_cache;
    std::shared_ptr<cofferix::RootFolderService> m_rootFolders;
    std::shared_ptr<CountedB2B> m_b2b;
    std::shared_ptr<cofferix::CXCoreIdentitySetup> m_setup;
    CXKeyPair m_orgItemKeys;
    CXKeyPair m_orgSecretKeys;
    cofferix::UserOrganizationKey m_orgKey;
    std::string m_rootFolderId;
};

TEST_F(IdentitySetup, TheBaseIdentityIsAddedAndTheCoreListsTheLockers) {
    // The baseline: without it, the listing at the end would not show that the set-up made the
    // difference.
    EXPECT_FALSE(coreListsLockers());
    const auto outcome = setUp();
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(m_core->calls("addIdentity"), 1);
    EXPECT_EQ(m_core->calls("addB2BIdentity"), 0);
    EXPECT_EQ(m_b2b->calls, 0);
    EXPECT_TRUE(coreListsLockers());
}

TEST_F(IdentitySetup, AnOrganizationKeyWithoutMembershipGivesOnlyTheBaseIdentity) {
    joinOrganization();
    // Takes away the membership but leaves the organisation key, so the two conditions are told
    // apart.
    patchStored(cofferix::defaultsKeys::currentUserData,
                [](nlohmann::json& user) { user.erase("organization_user"); });
    EXPECT_TRUE(setUp().completed);
    EXPECT_EQ(m_b2b->calls, 0);
    EXPECT_EQ(m_core->calls("addIdentity"), 1);
    EXPECT_EQ(m_core->calls("addB2BIdentity"), 0);
}

TEST_F(IdentitySetup, AnIdentityPublicKeyInUrlSafeBase64IsAccepted) {
    // A key whose standard text holds a character the URL-safe alphabet replaces.
    std::string urlSafe;
    // Without a "+" or "/" both alphabets would write the key with the same characters and the
    // test would prove nothing. `urlSafe` stays empty until a fitting pair turns up, which is what
    // ends the loop.
    while (urlSafe.empty()) {
        auto keys = m_toolbox->generateSigningKeyPair();
        const auto standard = m_toolbox->encodeBase64(keys.publicKey);
        if (standard.find_first_of("+/") != std::string::npos) {
            me.keys = std::move(keys);
            urlSafe = m_toolbox->core().base64Encode(me.keys.publicKey, CXBase64Variant::urlSafe);
        }
    }
    // The account now has another key pair, so the emulator has to learn it; it gets the standard
    // text, and the URL-safe one goes into the stored identity alone.
    const auto answer = apitest::emulatorCall(
        "POST", "/_emulator/vaults/identities",
        nlohmann::json{{"user_id", std::to_string(me.account.userId)},
                       {"identity_id", me.uuid},
                       {"identity_key_id", me.keyId},
                       {"public_key", m_toolbox->encodeBase64(me.keys.publicKey)}});
    ASSERT_EQ(answer.status, 201) << answer.body.dump();
    // Overwrites the key saved in `SetUp`, which belongs to the replaced pair.
    m_keychain->saveSecretKey(me.keys.secretKey);
    patchStored(cofferix::defaultsKeys::currentUserIdentityData,
                [&](nlohmann::json& identity) { identity["keys"][0]["public_key"] = urlSafe; });

    EXPECT_TRUE(setUp().completed);
    EXPECT_TRUE(coreListsLockers());
}

TEST_F(IdentitySetup, AMemberGetsTheOrganizationIdentityOfTheRootFolderAtTheService) {
    joinOrganization();
    // The order matters: the item is made from the organisation's keys, must be at the emulator
    // before the cache is filled, and must be cached before the set-up looks for it.
    postItem(rootFolderItem());
    fetchFolderItems();

    const auto outcome = setUp();
    EXPECT_TRUE(outcome.completed) << (outcome.error ? "failed" : "never ended");
    // One value although two identities are added: the base step's value starts the organisation
    // step and is not passed on.
    EXPECT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(m_core->calls("addIdentity"), 1);
    EXPECT_EQ(m_core->calls("addB2BIdentity"), 1);
    EXPECT_TRUE(coreListsLockers());
}

TEST_F(IdentitySetup, AMemberWhoseRootFolderCannotBeMadeGetsNoIdentity) {
    joinOrganization();
    fetchFolderItems();
    // Holds no item, so the set-up asks for a repair, and this port's repair fails.
    const auto port = std::make_shared<GivenRootFolder>();
    m_setup = makeSetup(port);

    // The port failed with organizationKeyNotFound; the caller sees the set-up's replacement.
    EXPECT_TRUE(setUp().failedWith(CommonError::Case::rootFolderNotFound));
    EXPECT_EQ(port->repairs, 1);
    EXPECT_EQ(m_log.count("Error: no organisation root folder could be made: "), 1u);
    // Zero because the base step is chained behind the root folder: without a folder, not even the
    // user's own identity is added.
    EXPECT_EQ(m_core->calls("addIdentity"), 0);
    EXPECT_EQ(m_b2b->calls, 0);
    EXPECT_FALSE(coreListsLockers());
}

// A member whose root folder was never created (its creation after the acceptance failed) gets
// it at the next unlock, once: a folder the service already has is found by the refresh.
TEST_F(IdentitySetup, RootFolderRepairCreatesTheMissingFolderOnce) {
    const std::string organization = newId();
    const auto seeded = apitest::emulatorCall("POST", "/_emulator/organizations",
                                              nlohmann::json{{"organization_uuid", organization},
                                                             {"organization",
                                                              {{"title", "Repair Ltd"},
                                                               {"purchased_seats", 3},
                                                               {"free", false},
                                                               {"type", "business"},
                                                               {"quota_id", 1}}},
                                                             {"members", {me.account.userId}}});
    ASSERT_EQ(seeded.status, 201) << seeded.body.dump();
    signIn(me);
    bool refreshed = false;
    // Brings the new membership into the stored user. Without it the set-up would see no member
    // and skip the repair.
    m_rootFolders->refreshUserAndFolderItems([&](const auto& failed) {
        EXPECT_FALSE(failed);
        refreshed = true;
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return refreshed; }));
    // The precondition of the repair: with an item in the cache the set-up would use it and create
    // nothing.
    ASSERT_FALSE(m_cache->folderItem());

    const auto outcome = setUp();
    EXPECT_TRUE(outcome.completed) << (outcome.error ? "failed" : "never ended");
    EXPECT_EQ(m_core->calls("addIdentity"), 1);
    EXPECT_EQ(m_core->calls("addB2BIdentity"), 1);
    const auto posts = [&] {
        std::size_t count = 0;
        for (const auto& call : sent("/v2/users/identities/items")) {
            // Leaves out other methods on the same path: GET, POST, GET counts as 1.
            count += call["method"] == "POST" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(posts(), 1u);
    ASSERT_TRUE(m_cache->folderItem());
    const auto folderId = m_cache->folderItem()->id;
    ASSERT_TRUE(m_cache->folderItem()->organizationItemKey);
    // The folder has to carry the vault item id the emulator chose for the organisation, not one
    // made up by the client.
    EXPECT_EQ(m_cache->folderItem()->organizationItemKey->folderId, seeded.body["vault_item_id"]);

    // Not in the cache, but at the service: found, not made again.
    m_cache->emptyItems();
    bool done = false;
    std::optional<api::LockerItem> found;
    // Both endings set `done`, so a failure does not leave the wait hanging; it shows up as a
    // missing `found` right after. The subscription is kept in scope for the whole wait.
    auto subscription = m_rootFolders->createRootFolderIfMissing(me.keys.secretKey)
                            .subscribe([&](const api::LockerItem& item) { found = item; },
                                       [&](rx::Error) { done = true; }, [&] { done = true; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, folderId);
    // The count covers the whole test, so the 1 is the creation during `setUp` and the second
    // request posted nothing.
    EXPECT_EQ(posts(), 1u);
}

// A damaged or substituted root folder item: the organisation step fails before its core call,
// after the base identity was added.
TEST_F(IdentitySetup, ABadRootFolderItemAddsOnlyTheBaseIdentity) {
    joinOrganization();
    // An intact item with its own keys, the source of parts that are well formed but do not belong
    // to the item under test.
    const auto other = rootFolderItem();
    struct Case {
        const char* name;
        std::function<void(api::LockerItem&)> damage;
        CommonError::Case expected;
        const char* logged;
    };
    // Each case spoils one field and leaves the rest intact, so the expected error can be traced
    // to it. A null `logged` means that no log line is checked.
    const Case cases[] = {
        {"swapped public key", [&](api::LockerItem& item) { item.publicKey = other.publicKey; },
         CommonError::Case::convertPublicKeyFailed,
         "the opened private key does not match the root folder's public key"},
        {"swapped secret public key",
         [&](api::LockerItem& item) { item.secretPublicKey = other.secretPublicKey; },
         CommonError::Case::convertPublicKeyFailed,
         "the opened secret private key does not match the root folder's secret public key"},
        {"secret key signed by another root folder",
         [&](api::LockerItem& item) {
             // A genuine signature, but made for the other item's secret key, so it decodes and
             // then fails to verify.
             item.itemKey.secretSignature = other.itemKey.secretSignature;
         },
         CommonError::Case::convertPublicKeyFailed, "the secret signature does not verify"},
        {"sealed to another key",
         [&](api::LockerItem& item) {
             // Readable as Base64 and properly sealed, but the copy meant for the organisation, so
             // the member's secret key does not open it.
             item.itemKey.encryptedItemPrivateKey =
                 other.organizationEncryptedItemPrivateKey.value();
         },
         CommonError::Case::convertPublicKeyFailed, nullptr},
        {"no encrypted secret private key",
         [](api::LockerItem& item) { item.itemKey.encryptedSecretPrivateKey.reset(); },
         CommonError::Case::identityNotFound, nullptr},
        {"no secret public key", [](api::LockerItem& item) { item.secretPublicKey.reset(); },
         CommonError::Case::identityNotFound, nullptr},
        {"not Base64", [](api::LockerItem& item) { item.itemKey.encryptedItemPrivateKey = "*"; },
         CommonError::Case::convertToBinFailed, nullptr},
    };
    // The core's counter runs on through the loop while one base identity is added per case: 1
    // after the first, 7 after the last.
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = std::make_shared<GivenRootFolder>();
        // A new item for each case, so damage does not carry over into the next.
        port->item = rootFolderItem();
        c.damage(*port->item);
        m_setup = makeSetup(port);

        EXPECT_TRUE(setUp().failedWith(c.expected));
        EXPECT_EQ(m_core->calls("addIdentity"), ++added);
        EXPECT_EQ(m_core->calls("addB2BIdentity"), 0);
        EXPECT_TRUE(coreListsLockers());
        if (c.logged) {
            // The log is not reset between cases; a count of one works because the three expected
            // texts differ.
            EXPECT_EQ(m_log.count(c.logged), 1u);
        }
    }
}

TEST_F(IdentitySetup, AFailingBaseStepNeverReadsTheOrganizationInputs) {
    joinOrganization();
    auto port = std::make_shared<GivenRootFolder>();
    port->item = rootFolderItem();
    // Mismatched on purpose: an organisation step that did run would find a key pair that does not
    // fit, and the log check below looks for that message.
    port->item->publicKey = rootFolderItem().publicKey;
    m_setup = makeSetup(port);
    // Makes the base step fail, even though `setUp` still passes the secret key as an argument.
    m_keychain->removeSecretKey();

    EXPECT_TRUE(setUp().failedWith(CommonError::Case::keyImportFailed));
    EXPECT_EQ(m_b2b->calls, 0);
    EXPECT_EQ(m_log.count("Root folder key pair check failed"), 0u);
    EXPECT_EQ(m_core->calls("addIdentity"), 0);
    EXPECT_EQ(m_core->calls("addB2BIdentity"), 0);
}

TEST_F(IdentitySetup, NobodyStoredIsUserNotFound) {
    // With no user stored, the set-up returns before it asks for a root folder or either service.
    forgetUser();
    EXPECT_TRUE(setUp().failedWith(CommonError::Case::userNotFound));
    EXPECT_EQ(m_core->calls("addIdentity"), 0);
}

}  // namespace
}  // namespace itemstest
