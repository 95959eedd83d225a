// The facade's sync, revert and pin-state operations: their preconditions, against the
// emulator, on locker folders of the root disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cxexception/CxCoreException.h"
#include "cxfacade/LockerSyncGuard.h"
#include "support/FacadeUser.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"

namespace {

using cxcore::CxCore;
using cxcore::ErrorInfo;
using cxcore::ShareRole;
using cxcore::VexoPinState;
using facadetest::coreError;
using facadetest::createdId;
using facadetest::expectError;
using facadetest::FacadeUser;
using facadetest::kAccountError;
using facadetest::kIdentityError;

const std::string kUnknownId = "8a1e5bd4-0c1f-4d0e-9b7a-3f1c2d4e5f60";

// A locker folder on the root disk; with a journal when asked, as an earlier sync leaves it.
struct Folder {
    explicit Folder(const std::string& lockerId = kUnknownId, bool withJournal = false) {
        // Where the facade looks for it (the test folder's own helper keeps it elsewhere).
        if (withJournal) {
            const auto id = cxuuid::LockerID::fromString(lockerId);
            cxsync::journal::Journal(cxsync::common::createJournalsDirectory(locker.root()) /
                                         cxsync::journal::Journal::generateDbName(id),
                                     id);
        }
    }
    std::string text() const { return locker.root().utf8(); }
    std::string journalFile(const std::string& lockerId) const {
        return text() + "/.cxsync/journals/" + lockerId + ".db";
    }
    std::filesystem::path file(const std::string& name) const { return (locker / name).native(); }
    bool empty() const { return std::filesystem::is_empty(locker.root().native()); }

    cxsync::test::LockerFolder locker{cxsync::test::Volume::Ext4};
};

// The failure shape of each operation, reduced to its error: every list empty, every flag
// false, every text empty.
std::optional<ErrorInfo> failureOf(const cxcore::SyncResult& result) {
    EXPECT_TRUE(result.files.empty());
    EXPECT_FALSE(result.syncCompleted);
    EXPECT_TRUE(result.treeEtag.empty());
    EXPECT_FALSE(result.iconsUpdated);
    return result.error;
}

std::optional<ErrorInfo> failureOf(const cxcore::SyncResultWithLoad& result) {
    EXPECT_TRUE(result.onloadSuccessful.empty());
    EXPECT_TRUE(result.onloadIgnored.empty());
    EXPECT_TRUE(result.offloadSuccessful.empty());
    EXPECT_TRUE(result.offloadIgnored.empty());
    return failureOf(result.syncResult);
}

std::optional<ErrorInfo> failureOf(const cxcore::ForceRevertResult& result) {
    EXPECT_TRUE(result.files.empty());
    return result.error;
}

std::optional<ErrorInfo> failureOf(const cxcore::SetPinStateResult& result) {
    EXPECT_TRUE(result.successful.empty());
    EXPECT_TRUE(result.ignored.empty());
    return result.error;
}

using Call = std::function<std::optional<ErrorInfo>(CxCore&, const std::string& lockerId,
                                                    const std::string& folder)>;

struct SyncOperation {
    const char* label;
    Call call;
    const char* logLine;  // its first log line, without the locker id
};

void PrintTo(const SyncOperation& row, std::ostream* out) {
    *out << row.label;
}

const SyncOperation kSyncs[] = {
    {"LockerSyncNoLoad",
     [](CxCore& core, const std::string& id, const std::string& folder) {
         return failureOf(core.lockerSyncNoLoad(id, folder, nullptr));
     },
     "Sync locker '"},
    {"LockerSyncLoad",
     [](CxCore& core, const std::string& id, const std::string& folder) {
         return failureOf(core.lockerSyncLoad(id, folder, nullptr, {kUnknownId}, {}));
     },
     "Sync locker '"},
    {"LockerSyncForce",
     [](CxCore& core, const std::string& id, const std::string& folder) {
         return failureOf(core.lockerSyncForce(id, folder, nullptr, {"a.txt"}));
     },
     "Sync locker in read-only '"},
};

const SyncOperation kJournalOperations[] = {
    {"ForceRevertFiles",
     [](CxCore& core, const std::string& id, const std::string& folder) {
         return failureOf(core.forceRevertFiles(id, folder, {"a.txt"}));
     },
     "Force revert files in '"},
    {"SetPinState",
     [](CxCore& core, const std::string& id, const std::string& folder) {
         return failureOf(core.setPinState(id, folder, {kUnknownId}, VexoPinState::pinned));
     },
     "set pin state of '{"},
};

class SyncPreconditions : public testing::TestWithParam<SyncOperation> {};

INSTANTIATE_TEST_SUITE_P(SyncModes, SyncPreconditions, testing::ValuesIn(kSyncs),
                         [](const auto& info) { return info.param.label; });

// Checked before anything else: nothing is asked of the services and nothing made on disk.
TEST_P(SyncPreconditions, AccountThenIdentityAfterTheLogLine) {
    const auto& row = GetParam();
    FacadeUser owner;
    Folder folder;
    expectError(row.call(*owner.core, kUnknownId, folder.text()), 701006, kAccountError);
    ASSERT_FALSE(owner.signIn().has_value());
    const auto before = owner.user.requestCount();
    cxtest::LogCapture log({"client", "cxexception"});
    expectError(row.call(*owner.core, kUnknownId, folder.text()), 701006, kIdentityError);
    const auto text = log.text();
    const auto line = text.find(row.logLine + kUnknownId + "'");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_LT(line, text.find("Identity is not initialized"));
    EXPECT_EQ(owner.user.requestCount(), before);
    EXPECT_TRUE(folder.empty());
}

TEST_P(SyncPreconditions, BadIdAndBadFolderAreRefusedBeforeAnyRequest) {
    const auto& row = GetParam();
    FacadeUser owner;
    owner.signInWithIdentity();
    Folder folder;
    const auto before = owner.user.requestCount();
    const auto badId = row.call(*owner.core, "not-an-id", folder.text());
    ASSERT_TRUE(badId.has_value());
    EXPECT_EQ(badId->code / 100000, 6);  // the identifier parser's category
    expectError(row.call(*owner.core, kUnknownId, "relative/folder"), 800000,
                "Error 08-00000: Invalid absolute path 'relative/folder'");
    EXPECT_EQ(owner.user.requestCount(), before);
    EXPECT_TRUE(folder.empty());
}

// The context is built from the vaults service first: an unknown locker leaves the folder as it
// was.
TEST_P(SyncPreconditions, UnknownLockerLeavesTheFolderUntouched) {
    const auto& row = GetParam();
    FacadeUser owner;
    owner.signInWithIdentity();
    Folder folder;
    expectError(row.call(*owner.core, kUnknownId, folder.text()), 702002,
                coreError(2002, "Locker with id: " + kUnknownId + " not found"));
    EXPECT_TRUE(folder.empty());
}

class JournalPreconditions : public testing::TestWithParam<SyncOperation> {};

INSTANTIATE_TEST_SUITE_P(JournalOperations, JournalPreconditions,
                         testing::ValuesIn(kJournalOperations),
                         [](const auto& info) { return info.param.label; });

// The missing journal comes first, in any session state, and nothing is created for it.
TEST_P(JournalPreconditions, NoJournalIsReportedAndNothingIsMade) {
    const auto& row = GetParam();
    FacadeUser owner;
    Folder folder;
    cxtest::LogCapture log({"client"});
    const auto message =
        coreError(1009, "Could not found a journal at '" + folder.journalFile(kUnknownId) + "'.");
    expectError(row.call(*owner.core, kUnknownId, folder.text()), 701009, message);
    owner.signInWithIdentity();
    expectError(row.call(*owner.core, kUnknownId, folder.text()), 701009, message);
    EXPECT_TRUE(folder.empty());
    EXPECT_NE(log.text().find(row.logLine), std::string::npos);
}

// A link where the journal belongs that leads nowhere is no journal: nothing is made at its end.
TEST_P(JournalPreconditions, DanglingLinkIsNoJournal) {
    const auto& row = GetParam();
    FacadeUser owner;
    Folder folder;
    const auto journals = folder.file(".cxsync/journals");
    std::filesystem::create_directories(journals);
    const auto target = folder.file("elsewhere.db");
    std::filesystem::create_symlink(target, journals / (kUnknownId + ".db"));
    expectError(
        row.call(*owner.core, kUnknownId, folder.text()), 701009,
        coreError(1009, "Could not found a journal at '" + folder.journalFile(kUnknownId) + "'."));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_P(JournalPreconditions, BadIdAndBadFolder) {
    const auto& row = GetParam();
    FacadeUser owner;
    Folder folder;
    const auto badId = row.call(*owner.core, "not-an-id", folder.text());
    ASSERT_TRUE(badId.has_value());
    EXPECT_EQ(badId->code / 100000, 6);
    expectError(row.call(*owner.core, kUnknownId, "relative/folder"), 800000,
                "Error 08-00000: Invalid absolute path 'relative/folder'");
    EXPECT_TRUE(folder.empty());
}

// A revert discards what the user changed, so it needs the identity and the locker's role, which
// are asked only once the journal is there.
TEST(ForceRevertFiles, NeedsTheIdentityOnceTheJournalIsThere) {
    FacadeUser owner;
    Folder folder(kUnknownId, true);
    expectError(failureOf(owner.core->forceRevertFiles(kUnknownId, folder.text(), {})), 701006,
                kAccountError);
    ASSERT_FALSE(owner.signIn().has_value());
    expectError(failureOf(owner.core->forceRevertFiles(kUnknownId, folder.text(), {})), 701006,
                kIdentityError);
    ASSERT_FALSE(owner.addIdentity().has_value());
    expectError(failureOf(owner.core->forceRevertFiles(kUnknownId, folder.text(), {})), 702002,
                coreError(2002, "Locker with id: " + kUnknownId + " not found"));
}

struct RevertRole {
    const char* label;
    std::optional<ShareRole> sharedAs;  // none: the owner itself
};

void PrintTo(const RevertRole& row, std::ostream* out) {
    *out << row.label;
}

class RevertRefused : public testing::TestWithParam<RevertRole> {};

INSTANTIATE_TEST_SUITE_P(Roles, RevertRefused,
                         testing::Values(RevertRole{"Owner", std::nullopt},
                                         RevertRole{"User", ShareRole::user}),
                         [](const auto& info) { return info.param.label; });

// Only a read-only member's changes can be thrown away: they could never be uploaded.
TEST_P(RevertRefused, UnlessTheLockerIsReadOnly) {
    const auto& row = GetParam();
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Shared", 3, true, 1));
    FacadeUser member;
    auto* reverter = &owner;
    if (row.sharedAs) {
        owner.user.share(member.user, cxuuid::LockerID::fromString(id), *row.sharedAs);
        member.signInWithIdentity();
        reverter = &member;
    }
    Folder folder(id, true);
    cxtest::writeFile(folder.file("mine.txt"), "kept");
    const auto before = reverter->user.requestCount();
    expectError(failureOf(reverter->core->forceRevertFiles(id, folder.text(), {"mine.txt"})),
                704006, coreError(4006, "Sync is supported only in locker read-only mode"));
    EXPECT_EQ(cxtest::readFile(folder.file("mine.txt")), "kept");
    // The listing alone.
    EXPECT_EQ(reverter->user.requests(before), (std::vector<std::string>{lockerstest::kGet}));
}

// A read-only member's copy goes back to what the journal records, path by path, deepest first.
TEST(ForceRevertFiles, ReadOnlyMemberRevertsEachPath) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Shared", 3, true, 1));
    FacadeUser member;
    owner.user.share(member.user, cxuuid::LockerID::fromString(id), ShareRole::readonly);
    member.signInWithIdentity();
    Folder folder(id, true);
    cxtest::writeFile(folder.file("added.txt"), "mine");

    const auto result = member.core->forceRevertFiles(id, folder.text(), {"added.txt", "gone.txt"});
    ASSERT_FALSE(result.error.has_value()) << result.error->message;
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].path, "gone.txt");
    expectError(result.files[0].error, 704007,
                coreError(4007, "Failed to revert file in read-only"));
    EXPECT_EQ(result.files[1].path, "added.txt");
    EXPECT_FALSE(result.files[1].error.has_value()) << result.files[1].error->message;
    EXPECT_FALSE(std::filesystem::exists(folder.file("added.txt")));
}

// The pin state needs only the folder and its journal.
TEST(SetPinState, WorksWithoutASession) {
    FacadeUser nobody;
    Folder folder(kUnknownId, true);
    const auto none = nobody.core->setPinState(kUnknownId, folder.text(), {}, VexoPinState::pinned);
    EXPECT_FALSE(none.error.has_value()) << none.error->message;
    EXPECT_TRUE(none.successful.empty());
    EXPECT_TRUE(none.ignored.empty());
    // A node the journal does not know is passed over with its own error, not the call's.
    const auto unknown =
        nobody.core->setPinState(kUnknownId, folder.text(), {kUnknownId}, VexoPinState::unpinned);
    EXPECT_FALSE(unknown.error.has_value()) << unknown.error->message;
    EXPECT_TRUE(unknown.successful.empty());
    ASSERT_EQ(unknown.ignored.size(), 1u);
    EXPECT_EQ(unknown.ignored[0].nodeUuid, kUnknownId);
}

class PinStateOutOfRange : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Values, PinStateOutOfRange, testing::Values(-1, 3, 7));

// A value the enumeration does not know would be written into files' attributes as it is.
TEST_P(PinStateOutOfRange, IsRefusedAsBadInput) {
    FacadeUser owner;
    Folder folder(kUnknownId, true);
    cxtest::LogCapture log({"client"});
    const auto result = owner.core->setPinState(kUnknownId, folder.text(), {kUnknownId},
                                                static_cast<VexoPinState>(GetParam()));
    expectError(failureOf(result), 701010,
                coreError(1010, "Invalid format of pin state input. Reason: " +
                                    std::to_string(GetParam()) + " is not 0, 1 or 2"));
    EXPECT_NE(log.text().find("set pin state of '{" + kUnknownId + "}' in '" + kUnknownId +
                              "' to 'unspecified'"),
              std::string::npos);
}

struct PinLogCase {
    const char* label;
    std::vector<std::string> nodeIds;
    VexoPinState state;
    const char* line;
};

void PrintTo(const PinLogCase& row, std::ostream* out) {
    *out << row.label;
}

class PinStateLogLine : public testing::TestWithParam<PinLogCase> {};

INSTANTIATE_TEST_SUITE_P(
    Lists, PinStateLogLine,
    testing::Values(
        PinLogCase{"TwoPinned", {"a", "b"}, VexoPinState::pinned, "'{a, b}' in '{}' to 'pinned'"},
        PinLogCase{"NoneUnpinned", {}, VexoPinState::unpinned, "'{}' in '{}' to 'unpinned'"},
        PinLogCase{
            "OneUnspecified", {"a"}, VexoPinState::unspecified, "'{a}' in '{}' to 'unspecified'"}),
    [](const auto& info) { return info.param.label; });

TEST_P(PinStateLogLine, NamesTheNodesLockerAndState) {
    const auto& row = GetParam();
    FacadeUser owner;
    Folder folder;
    cxtest::LogCapture log({"client"});
    (void)owner.core->setPinState(kUnknownId, folder.text(), row.nodeIds, row.state);
    std::string line = std::string("set pin state of ") + row.line;
    line.replace(line.find("'{}' to"), 4, "'" + kUnknownId + "'");
    EXPECT_NE(log.text().find(line), std::string::npos) << line;
}

TEST(LockerSyncGuard, OneHoldPerLocker) {
    cxcore::LockerSyncGuard guard;
    const auto first = cxuuid::LockerID::fromString(kUnknownId);
    const auto second = cxuuid::LockerID(cxuuid::makeUuidV4());
    {
        const auto held = guard.hold(first);
        try {
            (void)guard.hold(first);
            ADD_FAILURE() << "held twice";
        } catch (const cxcore::CxCoreException& error) {
            EXPECT_EQ(error.errorCode(), 704008);
            EXPECT_EQ(std::string(error.what()),
                      coreError(4008, "Sync of locker '" + kUnknownId + "' is already running"));
        }
        const auto other = guard.hold(second);
        // A moved hold releases once, when its last owner goes.
        auto moved = guard.hold(cxuuid::LockerID(cxuuid::makeUuidV4()));
        auto taken = std::move(moved);
    }
    const auto again = guard.hold(first);
    const auto otherAgain = guard.hold(second);
}

}  // namespace
