/*
 * Runs ShareService as a whole over the emulator, starting from a locker folder on disk. The
 * service takes the item id from the folder's configuration, finds the item in the cache, asks for
 * trust keys, has the payload built and posts it. The tests compare the result with the requests
 * sent, above all in how letter case is treated, and check that refusals send nothing. The last
 * test feeds a made-up answer to the function that sorts addresses into owner, users, pending and
 * failed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QUuid>
#include <functional>

#include "ShareHarness.h"
#include "VexoLogger/Logger.h"
#include "api/components/IdentitiesApiComponent.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/KeychainService.h"
#include "identity/trust/TrustedIdentityKeys.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ItemContainerConfig.h"
#include "lockers/runtime/Locker.h"
#include "lockers/runtime/MountRoot.h"
#include "lockers/testing/RuntimeHarness.h"
#include "sharing/services/ShareService.h"
#include "storage/user/FolderItemsStorageRepository.h"

namespace componenttest {
namespace {

using namespace cofferix;

constexpr const char* kTrustKeys = "/v2/users/identities/trust/keys";
constexpr const char* kShare = "/v2/users/identities/items/share";

// The share service over the emulator for `me`, its item cached and its locker folder on disk.
class ShareServiceChecks : public ShareHarness {
public:
    void SetUp() override {
        ShareHarness::SetUp();
        m_keychain->saveSecretKey(me.keys.secretKey);
        m_items = FolderItemsStorageRepository::create(m_folderItems, vexo::appLogger());
        bool fetched = false;
        // The callback ignores its result, so the wait below proves that an answer came and not
        // that it was a good one. The cache has to be filled before a share, as the
        // EmptyItemsCache case shows.
        m_items->fetchAndSaveToStorage(false, nullptr,
                                       [&](const FolderItemsResult&) { fetched = true; });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return fetched; }));
        m_locker = lockerFolder(m_cached.id);
    }

    // "<folder>/lockers/Photos.locker" with the configuration naming `uuid`.
    QUrl lockerFolder(const std::string& uuid) const {
        const QUrl folder =
            QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("lockers/Photos.locker")));
        QDir().mkpath(folder.toLocalFile() + QStringLiteral("/encrypted"));
        ConfigReaderWriter(folder).writeToDisk(ItemContainerConfig{uuid});
        return folder;
    }

    std::shared_ptr<ShareService> service() {
        // A new service is built per call over the fixture's state. The reachability lambda reads
        // m_online when it is called, so a test can go offline at any moment, but the fixture must
        // outlive the service. listedLockerUuid is left empty, so the tests name the item through
        // the folder's configuration.
        return std::make_shared<ShareService>(ShareService::Collaborators{
            .keychainService = m_keychain,
            .itemsStorageRepository = m_items,
            .shareRequestPayloadService = payloads(),
            .trustKeysApiComponent = std::make_shared<IdentitiesApiComponent>(m_service),
            .shareApiClient = m_service,
            .trustedIdentityKeys =
                std::make_shared<TrustedIdentityKeys>(m_settings, vexo::appLogger()),
            .persistanceStorage = m_settings,
            .toolbox = m_toolbox,
            .isNetworkReachable = [this] { return m_online; },
            .listedLockerUuid = {},
            .logger = &vexo::appLogger()});
    }

    Outcome<api::ShareItemResult> share(const std::vector<std::string>& emails) {
        return await(service()->share(m_locker, emails, nullptr));
    }

    // The one POST of the share, its model.
    nlohmann::json sentModel() const {
        const nlohmann::json posts = sent(kShare);
        EXPECT_EQ(posts.size(), 1u);
        // The body is an array of models and the first is taken. Without a post the size check has
        // already failed, and an empty object is returned so that posts[0] is not read.
        return posts.empty() ? nlohmann::json::object()
                             : nlohmann::json::parse(posts[0]["body"].get<std::string>())[0];
    }

    static std::string unique(const std::string& prefix, const std::string& domain) {
        // Id128 gives 32 hexadecimal digits without braces or hyphens. The fresh id keeps an
        // address from meeting an account left by another test.
        return prefix + QUuid::createUuid().toString(QUuid::Id128).toStdString() + domain;
    }

    std::shared_ptr<KeychainService> m_keychain = KeychainService::create(vexo::appLogger());
    std::shared_ptr<FolderItemsStorageRepository> m_items;
    QUrl m_locker;
    bool m_online = true;
};

TEST_F(ShareServiceChecks, AnAddressWithoutAnAccountIsAskedForAsTypedAndInvitedInLowerCase) {
    const std::string typed = unique("Bob-", "@X.org");
    // The digits are already in lower case, so just the ends change: "Bob-" becomes "bob-" and
    // "@X.org" becomes "@x.org".
    const std::string lowered = QString::fromStdString(typed).toLower().toStdString();
    const auto outcome = share({typed});
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    const api::ShareItemResult& result = outcome.values.at(0);
    EXPECT_EQ(result.owner, me.email);
    EXPECT_TRUE(result.users.empty());
    EXPECT_EQ(result.pending, std::vector<std::string>{lowered});
    EXPECT_TRUE(result.failed.empty());
    const auto query = sentQuery(kTrustKeys);
    ASSERT_EQ(query.size(), 1u);
    // The lookup keeps the spelling as typed; lowering happens for the invitation and for the
    // address reported as pending.
    EXPECT_EQ(query[0].second, typed);
    const nlohmann::json model = sentModel();
    EXPECT_EQ(model["pending"].size(), 1u);
    EXPECT_EQ(model["pending"][0]["email"], lowered);
    // The list must be sent as an empty array, not as null.
    EXPECT_EQ(model["keys"], nlohmann::json::array());
    EXPECT_EQ(model["locker_name"], "Photos");
}

TEST_F(ShareServiceChecks, AnAccountAskedForInAnotherLetterCaseGetsOneGrantAndNoInvitation) {
    const Person bob = newPersonAt(unique("Bob-", "@x.org"));
    const std::string asked = QString::fromStdString(bob.email).toLower().toStdString();
    const auto outcome = share({asked});
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    const api::ShareItemResult& result = outcome.values.at(0);
    // The account's own spelling is reported, not the one asked for. If the two were compared by
    // exact letters, the same person would get a grant and an invitation as well.
    EXPECT_EQ(result.users, std::vector<std::string>{bob.email});
    EXPECT_TRUE(result.pending.empty());
    EXPECT_TRUE(result.failed.empty());
    const nlohmann::json model = sentModel();
    ASSERT_EQ(model["keys"].size(), 1u);
    EXPECT_EQ(model["keys"][0]["email"], bob.email);
    EXPECT_EQ(model["pending"], nlohmann::json::array());
}

TEST_F(ShareServiceChecks, AnItemIdInOtherLetterCaseIsFound) {
    m_locker = lockerFolder(QString::fromStdString(m_cached.id).toUpper().toStdString());
    const auto outcome = share({unique("someone-", "@example.org")});
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    // The model carries the id as the cache spells it, not the upper-case form read from the
    // folder.
    EXPECT_EQ(sentModel()["item_id"], m_cached.id);
}

TEST_F(ShareServiceChecks, AShareFromAnUnlistedFolderReservesNoMountPoint) {
    // The share runs before the skip below, so it is checked even where there is no mount root.
    ASSERT_TRUE(share({unique("someone-", "@example.org")}).completed);
    // The program's mount root, where a runtime locker of the folder would be mounted.
    LockerCollaborators collaborators;
    collaborators.mountRoot =
        std::make_shared<MountRoot>(MountRoot::Settings::fromEnvironment(), vexo::appLogger());
    collaborators.syncState.makeReachabilityHandler = lockerstest::withoutNetworkWatch();
    if (!collaborators.mountRoot->path()) {
        GTEST_SKIP() << "no mount root here";
    }
    const auto locker = Locker::create(m_locker, std::nullopt, LockerType::local, collaborators);
    // This is the name a locker of this item gets while nothing else holds it. A mount point still
    // reserved by the share would show up here as a different name.
    EXPECT_EQ(
        locker->mountedURL().fileName(),
        QStringLiteral(".0") + QString::fromStdString(m_cached.id) + QStringLiteral(".locker"));
}

struct Refusal {
    const char* name;
    std::function<void(ShareServiceChecks&)> arrange;
    CommonError::Case error;
};

class ShareRefusals : public ShareServiceChecks, public ::testing::WithParamInterface<Refusal> {};

// The refusal arrives through the stream and is not thrown. The pointer to the service is a
// temporary that is released before the stream is awaited. The empty trust key log shows that the
// refusal came ahead of the first request.
TEST_P(ShareRefusals, FailAtTheCallAndSendNothing) {
    GetParam().arrange(*this);
    const auto stream = service()->share(m_locker, {unique("anyone-", "@example.org")}, nullptr);
    EXPECT_TRUE(await(stream).failedWith(GetParam().error));
    EXPECT_TRUE(sent(kTrustKeys).empty());
    EXPECT_TRUE(sent(kShare).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShareRefusals,
    ::testing::Values(Refusal{"EmptyItemsCache",
                              [](ShareServiceChecks& f) { f.m_items->emptyItems(); },
                              CommonError::Case::lockerNotFound},
                      Refusal{"NoSecretKey",
                              [](ShareServiceChecks& f) { f.m_keychain->removeSecretKey(); },
                              CommonError::Case::keychainNotFound},
                      Refusal{"Offline", [](ShareServiceChecks& f) { f.m_online = false; },
                              CommonError::Case::offline}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShareServiceResult, TheOwnerIsTheSharerWhenTheOwnersShareHasNoAddress) {
    api::ShareItemResponse answer;
    // Four rows cover the combinations: an owner without an address, a user without permissions,
    // an owner with an address, and a reader without an address.
    answer.shares = {{std::nullopt, "sharer@example.org", std::vector<std::string>{"owner"}},
                     {"b@example.org", "sharer@example.org", std::nullopt},
                     {"c@example.org", "sharer@example.org", std::vector<std::string>{"owner"}},
                     {std::nullopt, "sharer@example.org", std::vector<std::string>{"readonly"}}};
    answer.pendings = {{"p@example.org", {"readonly"}}};
    api::ShareItemModel model;
    model.sharerEmail = "sharer@example.org";
    // The last address is in neither list of the answer, so it counts as failed. It is given twice
    // and is expected twice, as duplicates are kept.
    const api::ShareItemResult result = ShareService::result(
        answer, model, {"b@example.org", "p@example.org", "gone@example.org", "gone@example.org"});
    EXPECT_EQ(result.owner, "sharer@example.org");
    EXPECT_EQ(result.users, std::vector<std::string>{"b@example.org"});
    EXPECT_EQ(result.pending, std::vector<std::string>{"p@example.org"});
    EXPECT_EQ(result.failed, (std::vector<std::string>{"gone@example.org", "gone@example.org"}));
}

}  // namespace
}  // namespace componenttest
