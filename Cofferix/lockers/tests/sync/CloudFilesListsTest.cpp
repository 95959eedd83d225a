#include <gtest/gtest.h>

#include "SyncHarness.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/user/CloudEncryptedListStorageHelper.h"

namespace lockerstest {
namespace {

using namespace cofferix;

const QString kX = QStringLiteral("0c8f3a52-7b2e-4d3c-9a1f-1234567890ab");
const QString kY = QStringLiteral("5d2e9b10-4a6c-4f8e-8b7d-abcdef012345");

CloudFileModel file(const char* id, std::optional<bool> syncing = false) {
    return {QString::fromLatin1(id), QStringLiteral("f/") + id, syncing, 1700000000, kX};
}

class CloudFilesLists : public ::testing::Test {
public:
    // The stores made since the last call.
    int storesSince() {
        dispatch::testing::drainMainQueue();
        const int now = h.gate->requests();
        const int made = now - m_seen;
        m_seen = now;
        return made;
    }

    SyncHarness h;

private:
    int m_seen = 0;
};

struct MoveCase {
    const char* name;
    std::vector<CloudFileModel> offloaded;
    std::vector<CloudFileModel> onloaded;
    bool toOnload;
    std::vector<CloudFileModel> files;
    std::vector<QString> expectedOffloaded;
    std::vector<QString> expectedOnloaded;
    int stores;
};

TEST_F(CloudFilesLists, Moves) {
    const std::vector<MoveCase> cases{
        {"ALowerCaseIdTakesTheUpperCaseEntryAcross",
         {file("AB")},
         {},
         true,
         {file("ab")},
         {},
         {"ab"},
         2},
        {"TheSameFileTwiceKeepsOneAndStoresNothing",
         {},
         {file("x")},
         true,
         {file("x")},
         {},
         {"x"},
         0},
        {"CaseDifferentIdIsTheSameFile", {}, {file("x")}, true, {file("X")}, {}, {"x"}, 0},
        {"OffloadTakesFromTheOnloadedList",
         {},
         {file("a"), file("b")},
         false,
         {file("a"), file("c")},
         {"a", "c"},
         {"b"},
         2},
        {"TwoNewFilesAreOneStore", {}, {}, true, {file("a"), file("b")}, {}, {"a", "b"}, 1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lists = h.makeLists();
        lists->setOffloadedFileList(c.offloaded);
        lists->setOnloadedFileList(c.onloaded);
        storesSince();
        if (c.toOnload) {
            lists->onload(c.files);
        } else {
            lists->offload(c.files);
        }
        EXPECT_EQ(storesSince(), c.stores);
        EXPECT_EQ(ids(lists->offloadedFileList()), c.expectedOffloaded);
        EXPECT_EQ(ids(lists->onloadedFileList()), c.expectedOnloaded);
        const auto stored = h.reread();
        EXPECT_EQ(stored->offloadedFileList(), lists->offloadedFileList());
        EXPECT_EQ(stored->onloadedFileList(), lists->onloadedFileList());
    }
    EXPECT_EQ(h.log.count("Trying to add 1 files to onload list"), 3u);
    EXPECT_EQ(h.log.count("Trying to add 2 files to offload list"), 1u);
}

TEST_F(CloudFilesLists, SyncingIsTheFirstEntryOfEitherList) {
    const auto lists = h.makeLists();
    lists->setOffloadedFileList({file("a", false), file("b", std::nullopt), file("c", true)});
    lists->setOnloadedFileList({file("A", true), file("b", false), file("c", false)});
    EXPECT_TRUE(lists->isSyncing(QStringLiteral("a")));
    EXPECT_FALSE(lists->isSyncing(QStringLiteral("b")));
    EXPECT_TRUE(lists->isSyncing(QStringLiteral("C")));
    EXPECT_FALSE(lists->isSyncing(QStringLiteral("missing")));
}

TEST_F(CloudFilesLists, ContainsAllComparesExactlyAndIsFalseForNone) {
    const auto lists = h.makeLists();
    lists->setOnloadedFileList({file("a"), file("b")});
    EXPECT_FALSE(lists->containsAll({}, CloudFileListType::onload));
    EXPECT_TRUE(lists->containsAll({file("b"), file("a")}, CloudFileListType::onload));
    EXPECT_FALSE(lists->containsAll({file("A")}, CloudFileListType::onload));
    EXPECT_FALSE(lists->containsAll({file("a")}, CloudFileListType::offload));
    EXPECT_EQ(ids(lists->entries(QStringLiteral("B"), CloudFileListType::onload)),
              std::vector<QString>{"b"});
}

TEST_F(CloudFilesLists, AnEntryWithoutItsOptionalMembersIsThreeKeys) {
    const CloudFileModel plain{QStringLiteral("n1"), QStringLiteral("a.txt"), std::nullopt, 7,
                               std::nullopt};
    EXPECT_EQ(plain.toJson().keys(),
              (QStringList{QStringLiteral("id"), QStringLiteral("mtime"), QStringLiteral("name")}));
}

TEST_F(CloudFilesLists, EntriesStoredWithoutALockerGoToEveryLocker) {
    // As an earlier version stored them: no locker member.
    const auto helper = CloudEncryptedListStorageHelper::create(QStringLiteral("1"), h.gate,
                                                                h.settings, h.log.logger());
    helper->save({{QStringLiteral("n1"), QStringLiteral("a.txt"), false, 3, std::nullopt}},
                 CloudEncryptedListStorageHelper::offloadedList);
    const auto lists = h.reread();
    ASSERT_EQ(ids(lists->offloadedFileList()), std::vector<QString>{"n1"});
    EXPECT_EQ(ids(lists->entriesForLocker(kX, CloudFileListType::offload)),
              std::vector<QString>{"n1"});
    EXPECT_EQ(ids(lists->entriesForLocker(kY, CloudFileListType::offload)),
              std::vector<QString>{"n1"});
}

TEST_F(CloudFilesLists, MarkingStoresEachChangedListOnce) {
    const auto lists = h.makeLists();
    lists->setOffloadedFileList({file("a"), file("b")});
    lists->setOnloadedFileList({file("c")});
    EXPECT_EQ(storesSince(), 2);
    lists->markAllAsSyncing();
    EXPECT_EQ(storesSince(), 2);
    EXPECT_TRUE(lists->isSyncing(QStringLiteral("a")));
    EXPECT_TRUE(lists->isSyncing(QStringLiteral("c")));
    lists->markAllAsSyncing();
    EXPECT_EQ(storesSince(), 0);
    EXPECT_EQ(h.reread()->offloadedFileList(), lists->offloadedFileList());
}

TEST_F(CloudFilesLists, AListThatDoesNotOpenIsEmptyAndItsBytesStay) {
    const auto lists = h.makeLists();
    lists->setOnloadedFileList({file("a")});
    dispatch::testing::drainMainQueue();
    const CXSecretBytes otherKey =
        std::move(CXIdentityCrypto::generateEd25519KeyPair()).value().secretKey;
    const CloudFilesListHandler other(QStringLiteral("1"), otherKey, h.gate, h.settings,
                                      h.log.logger());
    EXPECT_TRUE(other.onloadedFileList().empty());
    EXPECT_EQ(ids(h.reread()->onloadedFileList()), std::vector<QString>{"a"});
}

}  // namespace
}  // namespace lockerstest
