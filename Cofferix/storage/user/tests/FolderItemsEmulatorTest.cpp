/*
 * Runs FolderItemsStorageRepository against the emulator, with real requests sent through
 * ComponentFolderItemsService. SetUp creates four items and stores the user and the identity in
 * the settings. A test then calls fetch, which starts a request and runs the main loop until all
 * started fetches have a result, and compares the cache with what was created. Where a test needs
 * a failure, a delay or a special body, it registers a fault for the listing before it starts the
 * fetch.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ComponentHarness.h"
#include "UserStoreFixture.h"
#include "api/components/IdentityItemsRequests.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ComponentFolderItemsService.h"

namespace userstoretest {
namespace {

using cofferix::FolderItemsResult;
using cofferix::FolderItemsStorageRepository;
using json = nlohmann::json;

constexpr const char* kItemsPath = "/v2/users/identities/items";

std::vector<std::string> idsOf(const std::vector<api::LockerItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.id);
    }
    return result;
}

// The lambda takes unsigned char because std::toupper is undefined for negative char values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The signed-in user of the emulator, with an option item, a root folder and two lockers in it
// (created in that order), cached through the real items request.
class FolderItemsEmulatorTest : public componenttest::ComponentHarness {
public:
    void SetUp() override {
        ComponentHarness::SetUp();
        m_settings = std::make_shared<cofferix::PersistentStorage>(
            cofferix::SettingsFile(m_settingsFolder.path(), m_log.logger()), m_log.logger());
        json identity = identityJson(me.uuid);
        identity["keys"][0]["identity_key_id"] = me.keyId;
        m_settings->set(cofferix::defaultsKeys::currentUserData,
                        bytes(userJson(me.account.userId)));
        m_settings->set(cofferix::defaultsKeys::currentUserIdentityData, bytes(identity));

        // The order matters twice: createLocker puts m_root into each locker, so the root must
        // exist first, and the tests expect the listing as option, root, locker A, locker B.
        m_option = createItem(me, "option").item.id;
        m_root = createItem(me).item.id;
        m_lockerA = createLocker();
        m_lockerB = createLocker();
        // Read after the four creations, so the id marks where a test's own requests begin.
        m_since = apitest::lastLoggedId();
        m_repository = FolderItemsStorageRepository::create(
            std::make_shared<ComponentFolderItemsService>(m_service, m_settings), m_log.logger());
    }

    // The folder id is set before the item is sent. It is what makes the item a locker inside the
    // root and not another root.
    std::string createLocker() {
        componenttest::TestItem locker = assembleItem(me);
        locker.item.itemKey.folderId = m_root;
        const auto result = run(cofferix::APIRequestIdentityItems::initCreating({locker.item}));
        EXPECT_TRUE(std::holds_alternative<QByteArray>(result));
        return locker.item.id;
    }

    // Starts a fetch; its result lands in m_results.
    void startFetch(bool withDeleted = false) {
        // The callback keeps an index, not a reference, because a later startFetch may grow the
        // vector and move its elements.
        const std::size_t slot = m_results.size();
        m_results.emplace_back();
        m_repository->fetchAndSaveToStorage(
            withDeleted, nullptr,
            [this, slot](const FolderItemsResult& result) { m_results[slot] = result; });
    }
    bool finished() const {
        return std::all_of(m_results.begin(), m_results.end(),
                           [](const auto& result) { return result.has_value(); });
    }
    // Waits for earlier fetches that are still open too, then gives the result of the one it
    // started. The reference holds only until the next fetch adds a slot.
    const FolderItemsResult& fetch(bool withDeleted = false) {
        startFetch(withDeleted);
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return finished(); }));
        return *m_results.back();
    }
    std::vector<std::string> stored() const { return idsOf(*m_repository->items()); }
    // Counts GET requests only, so an item created through the same path is not taken for a
    // listing.
    std::size_t listingsSent() const {
        std::size_t count = 0;
        for (const auto& entry : sent(kItemsPath)) {
            count += entry["method"] == "GET" ? 1 : 0;
        }
        return count;
    }

    // Declared before the settings and the repository, so the folder is removed after both members
    // are destroyed.
    QTemporaryDir m_settingsFolder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<FolderItemsStorageRepository> m_repository;
    std::vector<std::optional<FolderItemsResult>> m_results;
    std::string m_option;
    std::string m_root;
    std::string m_lockerA;
    std::string m_lockerB;
};

TEST_F(FolderItemsEmulatorTest, CachesTheItemsInResponseOrderWithTheRootAndTheLookup) {
    ASSERT_TRUE(std::holds_alternative<api::CofferixItems>(fetch(true)));

    EXPECT_EQ(stored(), (std::vector<std::string>{m_option, m_root, m_lockerA, m_lockerB}));
    ASSERT_TRUE(m_repository->folderItem());
    EXPECT_EQ(m_repository->folderItem()->id, m_root);
    // The id is asked for in upper case to show that the lookup ignores case, while the item keeps
    // its id as it was sent.
    ASSERT_TRUE(m_repository->item(upper(m_lockerB)));
    EXPECT_EQ(m_repository->item(upper(m_lockerB))->id, m_lockerB);
    EXPECT_EQ(m_log.count("Identity items successfully fetched, count - 4"), 1u);
    EXPECT_EQ(sentQuery(kItemsPath),
              (std::vector<std::pair<std::string, std::string>>{{"identity_id", me.uuid},
                                                                {"type[]", "folder"},
                                                                {"type[]", "option"},
                                                                {"with_deleted", "true"},
                                                                {"with_secrets", "true"}}));
    // The item's secret came with it.
    EXPECT_TRUE(m_repository->item(m_lockerA)->secret.has_value());
}

// The first fetch caches four items; the error of the second reaches its completion and the log,
// but the four stay.
TEST_F(FolderItemsEmulatorTest, AFailedFetchKeepsTheEarlierItems) {
    fetch();
    addFault({{"path", kItemsPath}, {"method", "GET"}, {"status", 500}});
    const auto& failed = fetch();
    ASSERT_TRUE(std::holds_alternative<rx::Error>(failed));
    EXPECT_EQ(stored().size(), 4u);
    EXPECT_EQ(m_log.count("Failed to get identity items, error - "), 1u);
}

// A successful answer without items replaces the cache, unlike a failed one, which leaves it
// alone.
TEST_F(FolderItemsEmulatorTest, AnEmptyResponseEmptiesTheCache) {
    fetch();
    addFault({{"path", kItemsPath},
              {"method", "GET"},
              {"status", 200},
              {"body", json{{"items", json::array()}}.dump()}});
    fetch();
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(m_repository->folderItem());
    EXPECT_EQ(m_log.count("Identity items successfully fetched, count - 0"), 1u);
}

// A real listing is taken and one element spoiled, so the other three still decode and only the
// broken one moves to the undecoded ids.
TEST_F(FolderItemsEmulatorTest, MalformedElementsAreKeptAsUndecodedIds) {
    const auto listing = apitest::emulatorCall(
        "GET",
        QString(kItemsPath) + "?identity_id=" + QString::fromStdString(me.uuid) +
            "&type[]=folder&type[]=option",
        std::nullopt, m_account.token);
    ASSERT_EQ(listing.status, 200) << listing.body.dump();
    json items = listing.body["items"];
    // Index 1 is the root, created second. With it undecoded there is no folder item, since both
    // remaining folders name a parent.
    items[1]["item_key"] = "not an object";
    addFault({{"path", kItemsPath},
              {"method", "GET"},
              {"status", 200},
              {"body", json{{"items", items}}.dump()}});
    fetch();
    EXPECT_EQ(stored(), (std::vector<std::string>{m_option, m_lockerA, m_lockerB}));
    EXPECT_EQ(*m_repository->undecodedItemIds(), std::vector<std::string>{m_root});
    EXPECT_FALSE(m_repository->folderItem());
}

// The identity is looked up before anything is sent: the fetch ends with userNotFound and the
// emulator sees no listing.
TEST_F(FolderItemsEmulatorTest, WithoutASignedInIdentityTheFetchFailsWithoutARequest) {
    m_settings->set(cofferix::defaultsKeys::currentUserIdentityData, std::nullopt);
    const auto& result = fetch();
    ASSERT_TRUE(std::holds_alternative<rx::Error>(result));
    const auto error = rx::errorAs<cofferix::CommonError>(std::get<rx::Error>(result));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), cofferix::CommonError::Case::userNotFound);
    EXPECT_EQ(listingsSent(), 0u);
}

TEST_F(FolderItemsEmulatorTest, AStalledFetchOvertakenByANewerOneLeavesTheNewerItems) {
    fetch();
    // The next listing says nothing for a second and closes (the client may send it once more,
    // and then gets the four items); the one after it lists no item.
    addFault({{"path", kItemsPath}, {"method", "GET"}, {"attempts", {1}}, {"stall_seconds", 1}});
    // Taken after the first fetch, so the loop below waits for exactly one more listing.
    const std::size_t before = listingsSent();
    startFetch();
    // The second fault may be added only once the stalled listing has arrived; otherwise the older
    // fetch could receive the empty answer meant for the newer one. The loop gives up after 400
    // polls and leaves the verdict to the assertion.
    for (int poll = 0; poll < 400 && listingsSent() == before; ++poll) {
    }
    ASSERT_EQ(listingsSent(), before + 1);
    addFault({{"path", kItemsPath},
              {"method", "GET"},
              {"attempts", {1}},
              {"status", 200},
              {"body", json{{"items", json::array()}}.dump()}});
    startFetch();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished(); }));

    // Whether the stalled fetch failed or its repetition brought the items back late, the
    // newer answer stays.
    EXPECT_TRUE(stored().empty());
    // Slot 0 is the first fetch, slot 1 the stalled one and slot 2 the newer one.
    ASSERT_EQ(m_results.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<api::CofferixItems>(*m_results[2]));
    EXPECT_TRUE(std::get<api::CofferixItems>(*m_results[2]).items.empty());
    // Both outcomes of the stalled fetch are allowed. If it succeeded, its completion gets its own
    // four items even though the cache stays empty.
    if (std::holds_alternative<api::CofferixItems>(*m_results[1])) {
        EXPECT_EQ(std::get<api::CofferixItems>(*m_results[1]).items.size(), 4u);
    }
    EXPECT_EQ(m_log.count("Identity items successfully fetched, count - 0"), 1u);
}

}  // namespace
}  // namespace userstoretest
