#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "foundation/DependencySet.h"
#include "itemstest/ItemsHarness.h"

namespace itemstest {
namespace {

using Pair = std::pair<std::string, std::string>;
using cofferix::CommonError;

class FolderItemsService : public ItemsHarness {};

TEST_F(FolderItemsService, ListsFolderAndOptionItemsOfTheStoredIdentityWithTheAskedFlags) {
    const auto option = postItem(makeItem({{"launched_count", "3"}}));
    const auto folder = postItem(makeItem({}, "folder"));

    const auto outcome = componenttest::await(m_folderItems->fetchItems(true, false, nullptr));
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_TRUE(outcome.completed);
    const auto& items = outcome.values[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, option.id);
    EXPECT_EQ(items[1].id, folder.id);
    EXPECT_EQ(items[0].secret, option.secret);
    const auto query = sentQuery(cofferix::kIdentityItemsPath);
    for (const Pair& expected :
         {Pair{"identity_id", me.uuid}, Pair{"type[]", "folder"}, Pair{"type[]", "option"},
          Pair{"with_deleted", "false"}, Pair{"with_secrets", "true"}}) {
        EXPECT_NE(std::ranges::find(query, expected), query.end()) << expected.first;
    }
}

TEST_F(FolderItemsService, FetchItemFindsTheFolderByIdAndReportsAMissingOne) {
    const auto folder = postItem(makeItem({}, "folder"));
    postItem(makeItem({}, "folder"));

    const auto found = componenttest::await(m_folderItems->fetchItem(true, nullptr, folder.id));
    ASSERT_EQ(found.values.size(), 1u);
    EXPECT_EQ(found.values[0].id, folder.id);
    EXPECT_TRUE(found.values[0].secret.has_value());

    const auto missing = componenttest::await(m_folderItems->fetchItem(false, nullptr, "nope"));
    EXPECT_TRUE(missing.values.empty());
    EXPECT_TRUE(missing.failedWith(CommonError::Case::noItems));

    const auto all = componenttest::await(m_folderItems->fetchFolderItems(nullptr));
    ASSERT_EQ(all.values.size(), 1u);
    EXPECT_EQ(all.values[0].size(), 2u);
}

TEST_F(FolderItemsService, WithoutAStoredUserEachFetchFailsAtOnceWithItsOwnError) {
    forgetUser();
    const auto items = componenttest::await(m_folderItems->fetchItems(true, true, nullptr));
    EXPECT_TRUE(items.failedWith(CommonError::Case::userNotFound));
    const auto item = componenttest::await(m_folderItems->fetchItem(true, nullptr, "x"));
    EXPECT_TRUE(item.failedWith(CommonError::Case::failedToDecryptUserRecents));
    const auto folders = componenttest::await(m_folderItems->fetchFolderItems(nullptr));
    EXPECT_TRUE(folders.failedWith(CommonError::Case::failedToDecryptUserRecents));
    EXPECT_TRUE(sent(cofferix::kIdentityItemsPath).empty());
}

TEST_F(FolderItemsService, RegistersItselfUnderItsProtocol) {
    cofferix::DependencySet set;
    set.store<cofferix::ItemsApiComponentProtocol>(
        std::make_shared<cofferix::ItemsApiComponent>(m_service));
    cofferix::FolderItemsService::registerIn(set, m_settings);
    const auto service = set.resolve<cofferix::FolderItemsService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(set.resolve<cofferix::FolderItemsServiceProtocol>(), service);
}

}  // namespace
}  // namespace itemstest
