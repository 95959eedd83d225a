// The sync context of a locker against the emulator, on real journal and icon cache files.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "ChildProcess.h"
#include "context/LockerData.h"
#include "cxcrypto/Hash.h"
#include "cxexception/CxCoreException.h"
#include "cxexception/ZkApiException.h"
#include "icons_db/IconDB.h"
#include "support/ExpectThrow.h"
#include "support/FakeClock.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "sync/migration/JournalMigration.h"

namespace {

using cxcore::sync::LockerData;
using cxsync::journal::UploadedRecord;
using namespace std::chrono_literals;

// Both paths serve two ends: they select the requests a fault applies to and the requests that get
// counted.
const std::string kItems = "/v2/users/identities/items";
const std::string kObjects = "/v1/uploaded-objects";

// Formats in UTC, as the trailing Z states. The result has 20 characters, so 32 bytes leave room
// for the terminator. Fractions of a second are lost, which is why the fixture's clock starts on a
// whole second.
std::string isoText(std::chrono::system_clock::time_point time) {
    const auto seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Has to name the same second as isoText for the same time, because a record's createdAt is
// matched against the creation time of the stored object.
std::int64_t unix(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// `size` is independent of `content`: unless told otherwise, each record claims 7 bytes, and the
// lookups ask for FileSize(7). Different contents serve to give different checksums.
UploadedRecord uploaded(const cxuuid::CloudFileID& id, std::int64_t createdAt,
                        const std::string& content, std::int64_t size = 7) {
    return UploadedRecord{
        cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content.data(), content.size()))), id,
        cxsync::FileKey(), size, createdAt};
}

class LockerDataTest : public ::testing::Test {
protected:
    cxfs::AbsolutePath folder() const { return cxfs::AbsolutePath(m_dir.path()); }
    // Builds the expected path from the naming functions, so tests can open the journal or compare
    // its path without asking the context.
    cxfs::AbsolutePath journalFile() const {
        return folder() / cxsync::common::kCxSyncHiddenDirectory /
               cxsync::common::kCxSyncJournalDirectory /
               cxsync::journal::Journal::generateDbName(m_locker);
    }
    // Records in the journal before the context opens it.
    void preload(const std::vector<UploadedRecord>& records) const {
        // SQLite creates a missing file but not a missing directory, so this has to come first.
        // The journal object is closed on return, before a test opens its context.
        cxsync::common::createJournalsDirectory(folder());
        cxsync::journal::Journal journal(journalFile(), m_locker);
        for (const auto& record : records) {
            journal.setUploadedRecord(record);
        }
    }
    // Every call constructs another context over the same folder, locker and account. Without a
    // pattern the context falls back to its own default for legacy names.
    std::shared_ptr<LockerData> open(
        std::optional<std::string> legacyUnitUrlPattern = std::nullopt) const {
        return std::make_shared<LockerData>(m_locker, folder(), m_user.account, m_user.vaults,
                                            m_user.cloud, m_clock, legacyUnitUrlPattern);
    }
    // A legacy journal of version 2.6.5 holding one record, under the name `pattern` gives.
    void writeLegacyJournal(std::string_view pattern, int unit) const {
        // The legacy file lies directly in the locker's folder, not in the hidden one. Its name
        // depends on pattern, unit, locker and user, so each of them has to agree with what the
        // migration looks for. fmt::runtime is needed because the pattern is not a compile-time
        // constant.
        const auto legacy =
            folder() / cxsync::migration::legacyDbName(fmt::format(fmt::runtime(pattern), unit),
                                                       m_locker, m_user.account->getUserId());
        cxsync::journal::Journal old(legacy, m_locker);
        old.set_file_record(cxsync::journal::FileRecord::createFile(
            cxfs::RelativePath("docs.txt"), cxuuid::NodeID(cxuuid::makeUuidV4()),
            cxsync::FileSize(3), cxsync::LocalFileId(9), 4, cxsync::Sha1(),
            cxuuid::CloudFileID(cxuuid::makeUuidV4())));
        old.addVersion(cxutil::Version{2, 6, 5});
    }
    // A fresh session of the same user, as after a restart of the program.
    void restart() {
        // The new account receives the session info and identity data and nothing else, so
        // whatever the old object had gathered in memory beyond these is left behind.
        m_user.account = std::make_shared<cxcore::Account>(m_user.account->getSessionInfo(),
                                                           m_user.account->getIdentityData());
    }
    // The user's next listing of items answers these instead of the stored ones.
    void serveOnce(const std::vector<cxcore::vaults_v2::VaultsItem>& items) const {
        // Starts as an explicit array, so that an empty `items` would be sent as [] and not as
        // null.
        auto listed = nlohmann::json::array();
        for (const auto& item : items) {
            nlohmann::json text;
            to_json(text, item);
            listed.push_back(std::move(text));
        }
        // The body states page 1 of 1, so the listing is complete in one answer. It is passed as
        // finished text, which lets a test serve old items exactly as they were signed.
        m_user.fault({{"method", "GET"},
                      {"path", kItems},
                      {"attempts", {1}},
                      {"overrides",
                       {{"raw_body",
                         nlohmann::json{{"items", listed}, {"page", 1}, {"pages", 1}}.dump()}}}});
    }
    // Counts requests of the whole test, including those of the setup; where the setup writes a
    // tree itself, the test takes a baseline first.
    std::size_t listings() const { return m_user.requests(kObjects, "GET").size(); }
    std::size_t treeWrites() const { return m_user.requests(kItems, "PUT").size(); }

    synctest::SyncUser m_user;
    // Initialised from m_user, so it has to stay declared after it: members are constructed in
    // declaration order.
    cxuuid::LockerID m_locker = m_user.createLocker(synctest::rootOnlyTree());
    cxtest::TempDir m_dir;
    // Whole seconds, as the service writes its times.
    cxsync::test::FakeClock m_clock{
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
};

TEST_F(LockerDataTest, MakesTheSyncFoldersAndOpensJournalsAndIconCache) {
    const auto context = open();
    EXPECT_EQ(context->syncDirectory(), folder() / cxsync::common::kCxSyncHiddenDirectory);
    EXPECT_TRUE(std::filesystem::is_directory(folder().native() / ".cxsync/icons"));
    EXPECT_EQ(context->getJournal()->path(), journalFile());
    EXPECT_EQ(context->getDelayedJournal()->path(), journalFile());
    // One file but two journal objects: the delay on the second must not hold back what is written
    // through the first.
    EXPECT_NE(context->getJournal(), context->getDelayedJournal());
    EXPECT_EQ(context->getIconDB()->path(), folder() / cxcore::IconDB::defaultPath());
    // The one node is the root itself.
    EXPECT_EQ(context->getSyncTree()->getNativeTree().size(), 1u);
}

TEST_F(LockerDataTest, NoRecentUploadsMeansNoListingAndAnEmptyCache) {
    // Exactly 7200 seconds old: outside the two hours.
    const auto old =
        uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), unix(m_clock.now()) - 7200, "old");
    // The age is the one reason to leave this record out. With no candidate remaining there is
    // nothing to ask cloud storage about, hence zero listings.
    preload({old});
    const auto context = open();
    EXPECT_EQ(listings(), 0u);
    EXPECT_FALSE(context->getUploadedRecordFromCache(old.checksum, cxsync::FileSize(7)));
}

// Four records, one of which may survive. `tooOld` and `kept` both have a matching object and
// differ in age, 7200 against 7199 seconds. `gone` is recent but has no object, and the object of
// `recreated` was created one second later than its record says.
TEST_F(LockerDataTest, CacheKeepsRecentUploadsThatCloudStorageStillHoldsAsCreated) {
    const auto now = m_clock.now();
    const auto edge = now - 7200s;
    const auto fresh = now - 7199s;
    const auto moved = now - 50s;
    const auto tooOld =
        uploaded(m_user.seedObject(m_locker, "x", isoText(edge)), unix(edge), "too old");
    const auto kept =
        uploaded(m_user.seedObject(m_locker, "x", isoText(fresh)), unix(fresh), "kept");
    const auto gone = uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), unix(now - 100s), "gone");
    // The object exists under the recorded id, so a check for mere existence would keep it; the
    // differing creation time has to rule it out.
    const auto recreated =
        uploaded(m_user.seedObject(m_locker, "x", isoText(moved + 1s)), unix(moved), "recreated");
    preload({tooOld, kept, gone, recreated});

    const auto context = open();
    // One request covers all the candidates, not one for each record.
    EXPECT_EQ(listings(), 1u);
    const auto found = context->getUploadedRecordFromCache(kept.checksum, cxsync::FileSize(7));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cloudId, kept.cloudId);
    EXPECT_EQ(found->createdAt, kept.createdAt);
    // Checksum and size must both match: 8 instead of 7 misses although the content's checksum is
    // known.
    EXPECT_FALSE(context->getUploadedRecordFromCache(kept.checksum, cxsync::FileSize(8)));
    // These lookups use the right checksum and size, so a miss means that the record was left out
    // of the cache.
    for (const auto& dropped : {tooOld, gone, recreated}) {
        EXPECT_FALSE(context->getUploadedRecordFromCache(dropped.checksum, cxsync::FileSize(7)));
    }
}

TEST_F(LockerDataTest, FailedListingFailsTheConstruction) {
    // A record 10 seconds old is needed to provoke the listing; with none inside the two hours the
    // faulty request would not be sent and construction would succeed.
    preload({uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), unix(m_clock.now()) - 10, "a")});
    m_user.fault({{"method", "GET"}, {"path", kObjects}, {"status", 403}});
    EXPECT_ANY_THROW(open());
}

TEST_F(LockerDataTest, UnchangedTreeIsNotSentAndKeepsTheFetchedEtag) {
    // Read independently of the context, so the comparison does not rest on the context's own idea
    // of the etag.
    const auto fetched =
        m_user.vaults->resolveVaultsV2LockerTreeAndData(m_user.account, m_locker).first.getEtag();
    const auto context = open();
    EXPECT_EQ(context->updateRemoteTree(), fetched);
    // Can be compared with zero because creating the locker does not count as a tree write here.
    EXPECT_EQ(treeWrites(), 0u);
}

TEST_F(LockerDataTest, ChangedModificationTimeIsSentOnceWithTheNewEtag) {
    auto tree = synctest::rootOnlyTree();
    const auto node = synctest::fileNode("a.txt", cxuuid::CloudFileID(cxuuid::makeUuidV4()), 100);
    tree.tree.emplace(node.path, node);
    m_user.writeTree(m_locker, tree);
    const auto context = open();
    const auto fetched = context->updateRemoteTree();
    // Taken after writeTree and the first update, so the later counts show what the changed node
    // alone caused.
    const auto before = treeWrites();

    auto touched = node;
    touched.modtime = 200;
    // The old node is taken out before its changed copy goes in under the same path. The assertion
    // stops the test if the tree does not hold the node with modification time 100.
    ASSERT_TRUE(context->getSyncTree()->remove(node));
    context->getSyncTree()->add(touched);
    const auto etag = context->updateRemoteTree();
    EXPECT_NE(etag, fetched);
    EXPECT_EQ(treeWrites(), before + 1);
    // The second call has to compare with the tree just sent, not with the one first fetched;
    // otherwise it would write again and return another etag.
    EXPECT_EQ(context->updateRemoteTree(), etag);
    EXPECT_EQ(treeWrites(), before + 1);

    const auto [stored, data] =
        m_user.vaults->resolveVaultsV2LockerTreeAndData(m_user.account, m_locker);
    EXPECT_EQ(stored.getEtag(), etag);
    // Fetched anew from the service, so the 200 has passed through storage and is not read from
    // the context's own tree.
    EXPECT_EQ(stored.getSyncTree()->find(node.path)->modtime, 200);
}

// The icons reference travels in the tree item: a new one alone is sent, once.
TEST_F(LockerDataTest, NewIconsReferenceAloneIsSentOnce) {
    const auto context = open();
    // Sends nothing, as the tree is unchanged; the count of 1 below therefore belongs to the new
    // reference.
    const auto fetched = context->updateRemoteTree();
    const cxuuid::CloudFileID icons(cxuuid::makeUuidV4());
    context->setTreeIconsReference(cxsync::IconsReference(icons, {}, {}, {}));
    const auto etag = context->updateRemoteTree();
    EXPECT_NE(etag, fetched);
    EXPECT_EQ(treeWrites(), 1u);
    // The reference sent is remembered like the tree, so repeating the call causes no write.
    EXPECT_EQ(context->updateRemoteTree(), etag);
    EXPECT_EQ(treeWrites(), 1u);

    const auto [stored, data] =
        m_user.vaults->resolveVaultsV2LockerTreeAndData(m_user.account, m_locker);
    ASSERT_TRUE(stored.getIconsReference());
    EXPECT_EQ(stored.getIconsReference()->url, cxsync::RemoteUrl(icons));
}

TEST_F(LockerDataTest, FailedTreeWriteChangesNothingSoTheNextCallTriesAgain) {
    const auto context = open();
    const auto fetched = context->updateRemoteTree();
    const cxfs::RelativePath docs("docs");
    context->getSyncTree()->add(cxsync::TreeMetadataNode::createDirectory(
        docs, cxuuid::NodeID(cxuuid::makeUuidV4()), 1, false));
    // Applies to the first write alone, so the repeated call below reaches the service normally.
    m_user.fault({{"method", "PUT"}, {"path", kItems}, {"attempts", {1}}, {"status", 409}});
    EXPECT_ANY_THROW(context->updateRemoteTree());
    // If the failed attempt had marked the tree as sent, this call would return the old etag
    // without writing. The total of 2 includes the refused request.
    const auto etag = context->updateRemoteTree();
    EXPECT_NE(etag, fetched);
    EXPECT_EQ(treeWrites(), 2u);
}

// The delayed journal holds the write lock through the local phase: a record of an upload made
// then waits in memory instead of blocking on it.
TEST_F(LockerDataTest, UploadRecordsWaitForTheDelayToEnd) {
    const auto context = open();
    const auto journal = context->getJournal();
    const auto first = uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), 1, "first");
    const auto second = uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), 2, "second");
    const auto third = uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), 3, "third");

    // Without an active delay the record goes straight to the journal, where it can be read at
    // once.
    context->storeUploadedRecord(first);
    EXPECT_EQ(journal->getAllUploadedRecords(std::nullopt).size(), 1u);

    context->getDelayedJournal()->initDelay();
    context->storeUploadedRecord(second);
    context->storeUploadedRecord(third);
    // Both calls returned although the write lock was held, and the journal still shows the first
    // record alone.
    EXPECT_EQ(journal->getAllUploadedRecords(std::nullopt).size(), 1u);
    context->getDelayedJournal()->commitDelayedChanges();
    // The test makes no further call to the context after the commit, so ending the delay must
    // itself write the waiting records. Two are used to show that more than one can wait. Passing
    // nullopt sets no age limit, and creation times of 1 to 3 seconds after the epoch still count.
    const auto stored = journal->getAllUploadedRecords(std::nullopt);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_TRUE(journal->getUploadedRecord(second.checksum));
    EXPECT_TRUE(journal->getUploadedRecord(third.checksum));
}

TEST_F(LockerDataTest, UploadRecordsSurviveARolledBackDelay) {
    const auto context = open();
    auto delayed = context->getDelayedJournal();
    delayed->initDelay();
    // This write belongs to the delayed transaction and has to vanish with it, whereas the upload
    // record stored next must stay: the object is in cloud storage whatever becomes of the local
    // phase.
    delayed->set_file_record(cxsync::journal::FileRecord::createFile(
        cxfs::RelativePath("a"), cxuuid::NodeID(cxuuid::makeUuidV4()), cxsync::FileSize(1),
        cxsync::LocalFileId(1), 1, cxsync::Sha1(), cxuuid::CloudFileID(cxuuid::makeUuidV4())));
    context->storeUploadedRecord(uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), 1, "a"));
    delayed->rollbackDelayedChanges();
    EXPECT_FALSE(context->getJournal()->get_file_record(cxfs::RelativePath("a")));
    EXPECT_EQ(context->getJournal()->getAllUploadedRecords(std::nullopt).size(), 1u);
}

TEST_F(LockerDataTest, UploadRecordsKeptDuringADelayAreWrittenWhenTheContextGoes) {
    {
        // The context is destroyed with its delay neither committed nor rolled back, so the
        // waiting record's last chance to be written is the teardown.
        const auto context = open();
        context->getDelayedJournal()->initDelay();
        context->storeUploadedRecord(uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), 1, "a"));
    }
    // Opened separately after the context is gone, so the record found has to be on disk.
    cxsync::journal::Journal journal(journalFile(), m_locker);
    EXPECT_EQ(journal.getAllUploadedRecords(std::nullopt).size(), 1u);
}

// What a session accepted of the locker's two items lasts in the journal: after a restart either
// item served as it was before is refused, and genuine newer values are taken.
TEST_F(LockerDataTest, ItemsRolledBackAcrossARestartAreRefused) {
    const auto before = m_user.vaults->resolveVaultsV2Pair(m_user.account, m_locker);
    // The context is discarded immediately, but the journal file it created stays in the folder
    // for the later sessions.
    open();
    auto renamed = before.lockerData.properties;
    renamed.name = "Renamed";
    m_user.vaults->updateLockerItem(m_user.account, before.lockerData.item, renamed);
    auto docs = synctest::rootOnlyTree();
    docs.tree.emplace(
        cxfs::RelativePath("docs"),
        cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath("docs"),
                                                  cxuuid::NodeID(cxuuid::makeUuidV4()), 5, false));
    // The rename above changed the locker item and this changes the tree item, so there is an
    // older and a newer state of both.
    m_user.writeTree(m_locker, docs);
    // Accepted by this session before the journal was open again: written when it opens.
    const auto after = m_user.vaults->resolveVaultsV2Pair(m_user.account, m_locker);
    open();

    // Each listing pairs one old item with one current item, so that each item's check is proven
    // on its own and cannot hide behind a refusal of the other.
    const std::vector<std::vector<cxcore::vaults_v2::VaultsItem>> rolledBack = {
        {before.lockerData.item, *after.treeItem},
        {after.lockerData.item, *before.treeItem},
    };
    for (const auto& listing : rolledBack) {
        // Without a new session the refusal could come from the account's memory; after it, the
        // journal is what remains to tell old from new.
        restart();
        serveOnce(listing);
        EXPECT_CX_THROW(open(), zkapi::ZkApiException,
                        zkapi::ZkApiException::SignatureValidationFailed,
                        "Signature validation failed");
    }

    restart();
    // The replaced answers are used up and the stored items are served again: root and "docs" make
    // two nodes. An item equal to the remembered one is thus accepted, and the next step shows the
    // same for a newer one with three nodes.
    EXPECT_EQ(open()->getSyncTree()->getNativeTree().size(), 2u);
    auto more = docs;
    more.tree.emplace(
        cxfs::RelativePath("more"),
        cxsync::TreeMetadataNode::createDirectory(cxfs::RelativePath("more"),
                                                  cxuuid::NodeID(cxuuid::makeUuidV4()), 6, false));
    m_user.writeTree(m_locker, more);
    restart();
    EXPECT_EQ(open()->getSyncTree()->getNativeTree().size(), 3u);
}

TEST_F(LockerDataTest, LegacyJournalIsTakenOverBeforeTheJournalOpens) {
    // Uses the default pattern with unit 1, since open() below passes no pattern of its own.
    const auto legacy =
        folder() / cxsync::migration::legacyDbName(
                       fmt::format(fmt::runtime(cxsync::migration::kLegacyUnitUrlPattern), 1),
                       m_locker, m_user.account->getUserId());
    {
        // Lives in its own block so that the legacy file is closed before the context takes it
        // over.
        cxsync::journal::Journal old(legacy, m_locker);
        old.set_file_record(cxsync::journal::FileRecord::createFile(
            cxfs::RelativePath("docs.txt"), cxuuid::NodeID(cxuuid::makeUuidV4()),
            cxsync::FileSize(3), cxsync::LocalFileId(9), 4, cxsync::Sha1(),
            cxuuid::CloudFileID(cxuuid::makeUuidV4())));
        old.addVersion(cxutil::Version{2, 6, 5});
    }
    // Three bytes, as in the record. stray.txt has the same content but no record, so it cannot be
    // migrated; this is logged and does not fail the construction.
    cxtest::writeFile(m_dir.path() / "docs.txt", "abc");
    cxtest::writeFile(m_dir.path() / "stray.txt", "abc");
    // Has to exist before open(), because the migration runs during construction.
    cxtest::LogCapture log({"migration"});
    const auto context = open();
    const auto lines = log.text();
    EXPECT_NE(lines.find("Succesfully migrated docs.txt"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Failed to migrate stray.txt. Reason: "), std::string::npos) << lines;
    EXPECT_EQ(context->getJournal()->path(), journalFile());
    EXPECT_TRUE(context->getJournal()->get_file_record(cxfs::RelativePath("docs.txt")));
    // The legacy journal was stamped 2.6.5, so this version shows that the journal was brought up
    // to date and not merely moved.
    EXPECT_EQ(context->getJournal()->getVersion(), std::optional(cxutil::Version{3, 0, 0}));
}

TEST_F(LockerDataTest, TheConfiguredUnitPatternNamesTheLegacyJournal) {
    const std::string pattern = "https://unit{}.legacy.invalid";
    // Unit 3 shows that the search goes beyond the first unit. No docs.txt is written to the
    // folder here, and its record is taken over all the same.
    writeLegacyJournal(pattern, 3);
    const auto context = open(pattern);
    EXPECT_EQ(context->getJournal()->path(), journalFile());
    EXPECT_TRUE(context->getJournal()->get_file_record(cxfs::RelativePath("docs.txt")));
}

TEST_F(LockerDataTest, AJournalAnotherProcessHoldsIsASyncAlreadyRunning) {
    // The child opens its journal directly, without a context that would make the directory for
    // it.
    cxsync::common::createJournalsDirectory(folder());
    const auto file = journalFile();
    const auto locker = m_locker;
    cxsync::test::LiveChild other([&](const auto& say) {
        cxsync::journal::Journal journal(file, locker);
        // Said after the journal is constructed, so by the time the parent reads the line the file
        // is already held.
        say("holding");
        // pause() returns after a handled signal; the loop keeps the journal object alive until
        // the process is ended.
        for (;;) {
            ::pause();
        }
    });
    std::string line;
    // Fixes the order of the two processes: without waiting, open() might come first and get the
    // journal itself.
    ASSERT_TRUE(other.readLine(line));
    ASSERT_EQ(line, "holding");
    EXPECT_CX_THROW(open(), cxcore::CxCoreException, cxcore::CxCoreException::SyncAlreadyRunning,
                    fmt::format("The journal '{}' is in use by another process", file.utf8()));
}

// The sync runs over the locker's mounted plain view as well as over a plain folder: journals
// and icon cache work through the mount, and upload records still wait for the delay there.
class LockerDataVolumeTest : public testing::TestWithParam<cxsync::test::Volume> {
protected:
    // GetParam() may be used in a member initialiser, because GoogleTest sets the parameter before
    // it constructs the fixture.
    cxsync::test::LockerFolder m_folder{GetParam()};
};

TEST_P(LockerDataVolumeTest, ContextWorksOnTheVolume) {
    synctest::SyncUser user;
    const auto locker = user.createLocker(synctest::rootOnlyTree());
    {
        // Constructed directly, without the fixture's clock or a pattern, so the defaults apply.
        // The block closes both journals and the icon cache before the same folder is opened
        // again.
        LockerData context(locker, m_folder.root(), user.account, user.vaults, user.cloud);
        context.getIconDB()->set(cxcs::v1::IconPreview{cxuuid::makeUuidV4(), {1, 2, 3}, {}});
        context.getDelayedJournal()->initDelay();
        context.getDelayedJournal()->set_file_record(cxsync::journal::FileRecord::createFile(
            cxfs::RelativePath("a"), cxuuid::NodeID(cxuuid::makeUuidV4()), cxsync::FileSize(1),
            cxsync::LocalFileId(1), 1, cxsync::Sha1(), cxuuid::CloudFileID(cxuuid::makeUuidV4())));
        // Stored while the delay is active, so it waits until the commit on the next line. Its
        // creation time lies far outside the two hours, so reopening needs no matching object in
        // cloud storage.
        context.storeUploadedRecord(uploaded(cxuuid::CloudFileID(cxuuid::makeUuidV4()), 1, "a"));
        context.getDelayedJournal()->commitDelayedChanges();
    }
    LockerData again(locker, m_folder.root(), user.account, user.vaults, user.cloud);
    // All three stores are read through a new context: the file record from the delayed
    // transaction, the waiting upload record and the icon each have to be on the volume. The old
    // upload record stays in the journal although it is too old for the cache.
    EXPECT_TRUE(again.getJournal()->get_file_record(cxfs::RelativePath("a")));
    EXPECT_EQ(again.getJournal()->getAllUploadedRecords(std::nullopt).size(), 1u);
    EXPECT_EQ(again.getIconDB()->getAll().size(), 1u);
}

// Runs the test once for each volume, with volumeName supplying the suffix that tells the two
// apart in the output.
INSTANTIATE_TEST_SUITE_P(Volumes, LockerDataVolumeTest,
                         ::testing::Values(cxsync::test::Volume::Ext4,
                                           cxsync::test::Volume::Mounted),
                         cxsync::test::volumeName);

}  // namespace
