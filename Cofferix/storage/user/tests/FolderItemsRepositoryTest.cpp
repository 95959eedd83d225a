/*
 * Checks the repository's caching rules without a network. The scripted service records each call
 * and leaves it open until the test answers it by number, so a test decides in which order answers
 * arrive, or whether they do. The fixture numbers its results the same way: the nth fetch fills
 * slot n and is answered as call n, both counted from 0. Work posted to the main queue runs only
 * when a test drains it or runs the main loop.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ScriptedFolderItemsService.h"

namespace userstoretest {
namespace {

using cofferix::FolderItemsResult;
using cofferix::FolderItemsStorageRepository;

// A missing folder id together with the type "folder" is what marks a root.
api::LockerItem lockerItem(const std::string& id, const std::string& type,
                           std::optional<std::string> folderId) {
    api::LockerItem item;
    item.id = id;
    item.type = type;
    item.itemKey.folderId = std::move(folderId);
    return item;
}

api::CofferixItems response(std::vector<api::LockerItem> items,
                            std::vector<std::string> undecoded = {}) {
    api::CofferixItems made;
    made.items = std::move(items);
    made.undecodedItemIds = std::move(undecoded);
    return made;
}

std::vector<std::string> ids(const std::vector<api::LockerItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.id);
    }
    return result;
}

class FolderItemsRepositoryTest : public ::testing::Test {
public:
    // The initializers rely on the declaration order below: the log and the service must exist
    // before the repository that is built from them.
    FolderItemsRepositoryTest()
        : m_service(std::make_shared<ScriptedFolderItemsService>()),
          m_repository(FolderItemsStorageRepository::create(m_service, m_log.logger())) {}

    // Starts a fetch whose result lands in `m_results[slot]`.
    void fetch(bool withDeleted = false, dispatch::Queue* queue = nullptr) {
        const std::size_t slot = m_results.size();
        m_results.emplace_back();
        m_repository->fetchAndSaveToStorage(withDeleted, queue,
                                            [this, slot](const FolderItemsResult& result) {
                                                m_results[slot] = result;
                                                // Counted apart from the slots, since a completion
                                                // that ran twice would only overwrite its slot
                                                // unseen.
                                                ++m_completions;
                                            });
    }
    // Draining right after the response lets the completion run, so a test can check the outcome
    // on its next line.
    void answer(std::size_t index, api::CofferixItems items) {
        m_service->respond(index, std::move(items));
        dispatch::testing::drainMainQueue();
    }
    std::vector<std::string> stored() const { return ids(*m_repository->items()); }

    apitest::LogCapture m_log;
    std::shared_ptr<ScriptedFolderItemsService> m_service;
    std::shared_ptr<FolderItemsStorageRepository> m_repository;
    std::vector<std::optional<FolderItemsResult>> m_results;
    int m_completions = 0;
};

// The option also lacks a folder id but has the wrong type, and Locker-A has the right type but
// names a parent, so the root is the third item and not the first.
TEST_F(FolderItemsRepositoryTest, KeepsTheItemsInResponseOrderAndFindsThem) {
    fetch();
    answer(0, response({lockerItem("option-1", "option", std::nullopt),
                        lockerItem("Locker-A", "folder", "root-1"),
                        lockerItem("root-1", "folder", std::nullopt),
                        lockerItem("locker-b", "folder", "root-1")}));

    EXPECT_EQ(stored(), (std::vector<std::string>{"option-1", "Locker-A", "root-1", "locker-b"}));
    ASSERT_TRUE(m_repository->folderItem());
    EXPECT_EQ(m_repository->folderItem()->id, "root-1");
    // Case is ignored in both directions: a stored "Locker-A" is found by "locker-a", and a stored
    // "locker-b" by "LOCKER-B".
    ASSERT_TRUE(m_repository->item("locker-a"));
    EXPECT_EQ(m_repository->item("locker-a")->id, "Locker-A");
    EXPECT_EQ(m_repository->item("LOCKER-B")->id, "locker-b");
    EXPECT_FALSE(m_repository->item("locker-c"));
    EXPECT_EQ(m_log.count("Identity items successfully fetched, count - 4"), 1u);
    ASSERT_EQ(m_completions, 1);
    EXPECT_EQ(ids(std::get<api::CofferixItems>(*m_results[0]).items), stored());
}

TEST_F(FolderItemsRepositoryTest, AsksForSecretsAndTheDeletedFlagOnTheGivenQueue) {
    dispatch::SerialQueue queue("userstore.test.items");
    fetch(true, &queue);
    fetch(false);
    const auto calls = m_service->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].withSecrets && calls[0].withDeleted);
    EXPECT_EQ(calls[0].queue, &queue);
    EXPECT_TRUE(calls[1].withSecrets && !calls[1].withDeleted);
    // Call 1 stays open on purpose. An older answer is still stored while the newer fetch has
    // none, and just one completion is expected.
    m_service->respond(0, response({lockerItem("a", "folder", std::nullopt)}));
    // The answer passes through the serial queue, so draining the main queue once may be too
    // early; the cache and the completion are each waited for.
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return m_repository->items()->size() == 1; }));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_completions == 1; }));
}

// Neither item meets both conditions, and a folder whose parent is not in the list does not stand
// in for the root.
TEST_F(FolderItemsRepositoryTest, NoRootWhenFoldersNameAFolderOrOnlyOptionsComeFirst) {
    fetch();
    answer(0, response({lockerItem("option-1", "option", std::nullopt),
                        lockerItem("locker-a", "folder", "root-1")}));
    EXPECT_FALSE(m_repository->folderItem());
}

TEST_F(FolderItemsRepositoryTest, AFailedFetchKeepsTheEarlierItems) {
    fetch();
    answer(0, response({lockerItem("a", "folder", std::nullopt)}));
    fetch();
    // Fails the second call, after the first has filled the cache with "a".
    m_service->fail(1, std::make_exception_ptr(cofferix::CommonError::userNotFound()));
    dispatch::testing::drainMainQueue();

    EXPECT_EQ(stored(), std::vector<std::string>{"a"});
    ASSERT_EQ(m_completions, 2);
    EXPECT_TRUE(std::holds_alternative<rx::Error>(*m_results[1]));
    EXPECT_EQ(m_log.count("Failed to get identity items, error - " +
                          cofferix::CommonError::userNotFound().errorDescription().toStdString()),
              1u);
}

TEST_F(FolderItemsRepositoryTest, AnEmptyResponseEmptiesTheCache) {
    fetch();
    answer(0, response({lockerItem("root", "folder", std::nullopt)}));
    fetch();
    answer(1, response({}));
    EXPECT_TRUE(m_repository->items()->empty());
    EXPECT_FALSE(m_repository->folderItem());
    EXPECT_EQ(m_log.count("Identity items successfully fetched, count - 0"), 1u);
}

// The newer fetch is answered first with one item, then the older one with two. Storing the late
// answer would bring "removed" back, so the cache ignores it, yet the older completion still
// receives its own two items.
TEST_F(FolderItemsRepositoryTest, AnOlderResponseArrivingLastIsNotStored) {
    fetch();
    fetch();
    answer(1, response({lockerItem("kept", "folder", std::nullopt)}));
    answer(0, response({lockerItem("kept", "folder", std::nullopt),
                        lockerItem("removed", "folder", "kept")}));

    EXPECT_EQ(stored(), std::vector<std::string>{"kept"});
    EXPECT_EQ(m_completions, 2);
    EXPECT_EQ(ids(std::get<api::CofferixItems>(*m_results[0]).items).size(), 2u);
}

// The undecoded ids belong to one response and are replaced with it; "broken-1" does not linger
// after a response that names none.
TEST_F(FolderItemsRepositoryTest, KeepsTheUndecodedIdsOfTheStoredResponse) {
    fetch();
    answer(0, response({lockerItem("a", "folder", std::nullopt)}, {"broken-1"}));
    EXPECT_EQ(*m_repository->undecodedItemIds(), std::vector<std::string>{"broken-1"});
    fetch();
    answer(1, response({lockerItem("a", "folder", std::nullopt)}));
    EXPECT_TRUE(m_repository->undecodedItemIds()->empty());
}

TEST_F(FolderItemsRepositoryTest, SignOutEmptiesTheCacheAndDropsAnswersOfEarlierFetches) {
    fetch();
    answer(0, response({lockerItem("a", "folder", std::nullopt)}));
    // Held across the sign-out to show that emptying swaps in a new list and does not clear the
    // one a reader already has.
    const auto before = m_repository->items();
    fetch();
    // Call 1 is open at this moment. Its answer must not fill the cache again although no newer
    // response has arrived, but its completion still runs, which makes two.
    m_repository->emptyItems();
    EXPECT_TRUE(m_repository->items()->empty());
    EXPECT_EQ(before->size(), 1u);  // a reader's list stays whole

    answer(1, response({lockerItem("b", "folder", std::nullopt)}));
    EXPECT_TRUE(m_repository->items()->empty());
    EXPECT_EQ(m_completions, 2);
    // Only fetches started before the emptying are shut out; one started afterwards is stored as
    // usual.
    fetch();
    answer(2, response({lockerItem("c", "folder", std::nullopt)}));
    EXPECT_EQ(stored(), std::vector<std::string>{"c"});
}

TEST_F(FolderItemsRepositoryTest, TheCompletionRunsWhenTheRepositoryIsGone) {
    fetch();
    // Lets go of the fixture's pointer while call 0 is open. The answer then has no cache to fill,
    // but the caller must still hear that its fetch ended.
    m_repository.reset();
    answer(0, response({lockerItem("a", "folder", std::nullopt)}));
    EXPECT_EQ(m_completions, 1);
}

}  // namespace
}  // namespace userstoretest
