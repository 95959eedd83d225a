/*
 * Drives the sync runner with a scripted fake core, a file database in a temporary folder and a
 * fake clock, and checks the core calls, the delivered result and the stored records. The
 * fixture's run() subscribes, waits on the main loop until the run fails or asks for quotas, then
 * moves the clock through the 2-second delay, while RunOutcome gathers what the callbacks report.
 * A table of rows covers the step order, two further tests cover a late database and repeated
 * subscriptions, and the last checks the listing conversion without the fixture.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <mutex>

#include "api/testing/RecordingDoubles.h"
#include "cloudsync/quota/CloudStorage.h"
#include "cloudsync/runner/LockerSyncRunner.h"
#include "common/CommonError.h"
#include "core/CXCoreClient.h"
#include "core/CXCoreListFilesService.h"
#include "core/CXCoreQuotaService.h"
#include "core/CXCoreSyncService.h"
#include "core/testing/FakeCore.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/Queue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/RealmHelper.h"

namespace {

using namespace cofferix;
using namespace std::chrono_literals;
using coretest::fileRecord;
using FileType = CXCoreFileInfo::FileType;

// Has no trailing slash: the paths below add "/" themselves, and the conversion removes the mount
// path and the slash together.
const QString kMount = QStringLiteral("/run/cofferix/Volumes/L");

// What one run ended with, told from the runner's threads.
class RunOutcome {
public:
    // A value does not mark the run as ended; only the completion or a failure does. The queue
    // label has to be read here, inside the callback, because a later reader would see its own
    // queue instead.
    void result(const CXCoreSyncResult& value) {
        std::lock_guard lock(m_mutex);
        m_result = value;
        m_deliveredOn = dispatch::currentQueueLabel();
    }
    void failed(const rx::Error& error) {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_ended = true;
    }
    void completed() {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    void progress(int value) {
        std::lock_guard lock(m_mutex);
        m_progress.push_back(value);
    }

    bool ended() const {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    std::optional<CXCoreSyncResult> resultValue() const {
        std::lock_guard lock(m_mutex);
        return m_result;
    }
    // "none", "core", or the CommonError's text.
    std::string errorKind() const {
        // The error is held as an exception pointer, so its type can only be told by rethrowing
        // it. The empty case returns first, since rethrowing a null pointer is undefined. Core
        // failures fold into one word, while a CommonError keeps its text so that a row can
        // compare it with what().
        std::lock_guard lock(m_mutex);
        if (!m_error) {
            return "none";
        }
        try {
            std::rethrow_exception(m_error);
        } catch (const CXCoreError&) {
            return "core";
        } catch (const CommonError& error) {
            return error.what();
        } catch (...) {
            return "other";
        }
    }
    std::string deliveredOn() const {
        std::lock_guard lock(m_mutex);
        return m_deliveredOn;
    }
    std::vector<int> progressValues() const {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }

private:
    // Guards every field below, as the callbacks write on the runner's queue while the test polls
    // from its own thread; mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::optional<CXCoreSyncResult> m_result;
    rx::Error m_error;
    bool m_ended = false;
    std::vector<int> m_progress;
    std::string m_deliveredOn;
};

class LockerSyncRunnerSteps : public ::testing::Test {
protected:
    LockerSyncRunnerSteps() {
        // The core answers with full paths under the mount. After the conversion these two entries
        // are stored as "a/x" and "a", which CallsInOrder reads back.
        core->listAnswer = [] {
            return CXLockerFileInfoList({fileRecord(kMount.toStdString() + "/a/x", 1, "n1"),
                                         fileRecord(kMount.toStdString() + "/a", 0, "n2")},
                                        std::nullopt);
        };
        core->quotasAnswer = [] { return CXUserQuotas(900, 100, 1000, std::nullopt); };
    }

    std::shared_ptr<RealmHelper> openDatabase() {
        auto pair = CXIdentityCrypto::generateEd25519KeyPair();
        EXPECT_TRUE(pair.ok());
        return RealmHelper::open(folder.path().toStdString(), std::move(pair).value().secretKey,
                                 log.logger());
    }

    // One run to its end: a delivered result only once the fake clock has passed 2 seconds
    // after the save.
    void run(RunOutcome& outcome, const std::vector<CloudFileModel>& onloaded,
             const std::vector<CloudFileModel>& offloaded,
             const std::vector<CXCoreSyncFileResult>& revert) {
        // The fake core's count grows over the whole test, so a run is recognised by an increase
        // and not by a fixed number: a second successful run starts at 1 and waits for 2.
        const int quotasBefore = core->count("getUserQuotas");
        runs.push_back(
            runner->sync(onloaded, offloaded, revert, [&outcome](int p) { outcome.progress(p); })
                .subscribe([&outcome](const CXCoreSyncResult& r) { outcome.result(r); },
                           [&outcome](rx::Error e) { outcome.failed(e); },
                           [&outcome] { outcome.completed(); }));
        // A successful run asks for quotas after its store, while a failing run ends without
        // asking, so one of the two conditions is met either way. An ASSERT here only leaves this
        // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(dispatch::testing::runMainUntil(
            [&] { return outcome.ended() || core->count("getUserQuotas") > quotasBefore; }));
        if (outcome.ended()) {
            return;
        }
        // Stops at 1999 ms and drains the main queue, so that a result delivered too early would
        // show up in the check. The last millisecond then makes exactly 2000 ms, and the
        // completion has to follow.
        clock.advance(2s - 1ms);
        dispatch::testing::drainMainQueue();
        ASSERT_FALSE(outcome.ended()) << "delivered before 2 s";
        clock.advance(1ms);
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return outcome.ended(); }));
    }

    // The order of these members matters, because each is built from earlier ones: the queue from
    // the clock, the database from the folder and the log, the runner from the services and the
    // queue. Destruction goes the other way, so the fixture lets go of the runner before the queue
    // it refers to.
    dispatch::testing::FakeClock clock;
    // Carries the label of the shared queue, which CallsInOrder compares with the queue the result
    // arrived on.
    dispatch::SerialQueue queue{"com.lockerSynRunner.queue", clock};
    QTemporaryDir folder;
    QTemporaryDir settingsFolder;
    apitest::LogCapture log;
    std::shared_ptr<coretest::FakeCore> core = std::make_shared<coretest::FakeCore>();
    std::shared_ptr<CXCoreClient> client = std::make_shared<CXCoreClient>(core);
    std::shared_ptr<CloudStorage> cloudStorage = std::make_shared<CloudStorage>(
        std::make_shared<CXCoreQuotaService>(client),
        std::make_shared<PersistentStorage>(SettingsFile(settingsFolder.path(), log.logger()),
                                            log.logger()),
        log.logger());
    std::shared_ptr<RealmHelper> database = openDatabase();
    // The lambda reads the fixture's `database` each time it is called, so a test can reset or
    // replace that pointer after the runner was made.
    std::shared_ptr<LockerSyncRunner> runner = std::make_shared<LockerSyncRunner>(
        "L1", QUrl::fromLocalFile(kMount), [this] { return database; },
        LockerSyncRunner::Services{std::make_shared<CXCoreSyncService>(client),
                                   std::make_shared<CXCoreListFilesService>(client, log.logger()),
                                   std::make_shared<CXCoreForceRevertFilesService>(client),
                                   cloudStorage},
        queue);
    // Declared last, so the subscription handles are destroyed before the runner, the queue and
    // the clock.
    std::vector<rx::Disposable> runs;
};

// One scripted run: the first fields choose its inputs and its failure, and the last three are the
// expected core calls in full, the expected errorKind() and whether a result arrives.
struct StepsRow {
    const char* label;
    bool withDatabase;
    bool pinned;
    bool toRevert;
    const char* failing;  // the core operation that fails once, or ""
    // The core's sync returns normally, but with an error inside its result; this differs from
    // `failing`, where the operation itself fails.
    bool resultWithError;
    std::vector<std::string> calls;
    std::string error;
    bool delivered;
};

// GoogleTest finds this by its name and prints the label for a row in place of the object's raw
// bytes.
void PrintTo(const StepsRow& row, std::ostream* out) {
    *out << row.label;
}

class RunnerStepOrder : public LockerSyncRunnerSteps,
                        public ::testing::WithParamInterface<StepsRow> {};

const std::vector<std::string> kListing = {"listLocalFiles", "getThumbnails"};

// Lets a row join its call lists: {"lockerSyncNoLoad"} + kListing gives three names. The left side
// is spelled out as a vector in the rows, because a bare braced list cannot be an operand.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A core failure cuts the list at the failing call: when setPinState fails, it appears once and
// lockerSyncNoLoad is absent. A missing database acts later, since it is only needed at the store,
// so the listing calls are still made and just getUserQuotas is absent. The labels become test
// names, so they have to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunnerStepOrder,
    ::testing::Values(
        StepsRow{"NothingToRevertOrPinStartsWithTheSync", true, false, false, "", false,
                 std::vector<std::string>{"lockerSyncNoLoad"} + kListing +
                     std::vector<std::string>{"getUserQuotas"},
                 "none", true},
        StepsRow{"EveryStepInOrder", true, true, true, "", false,
                 std::vector<std::string>{"forceRevertFiles", "setPinState", "setPinState",
                                          "lockerSyncNoLoad"} +
                     kListing + std::vector<std::string>{"getUserQuotas"},
                 "none", true},
        StepsRow{"ARevertErrorEndsTheRunAtOnce",
                 true,
                 true,
                 true,
                 "forceRevertFiles",
                 false,
                 {"forceRevertFiles"},
                 "core",
                 false},
        StepsRow{"APinErrorEndsTheRunBeforeTheSync",
                 true,
                 true,
                 false,
                 "setPinState",
                 false,
                 {"setPinState"},
                 "core",
                 false},
        StepsRow{"AResultWithAnErrorIsStillStoredAndDelivered", true, false, false, "", true,
                 std::vector<std::string>{"lockerSyncNoLoad"} + kListing +
                     std::vector<std::string>{"getUserQuotas"},
                 "none", true},
        StepsRow{"WithoutADatabaseEveryStepRunsThenTheRunFails", false, true, true, "", false,
                 std::vector<std::string>{"forceRevertFiles", "setPinState", "setPinState",
                                          "lockerSyncNoLoad"} +
                     kListing,
                 CommonError::objectStoreHelperNotProvided().what(), false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(RunnerStepOrder, CallsInOrder) {
    const StepsRow& row = GetParam();
    if (!row.withDatabase) {
        database.reset();
    }
    // Tests the first character, so the empty string means that no operation fails.
    if (*row.failing) {
        core->failNext(row.failing, {CXErrorInfo(700001, "scripted")});
    }
    const bool withError = row.resultWithError;
    core->syncAnswer = [withError](const std::shared_ptr<CXProgressListener>& listener) {
        // These five reports have to arrive as 0, 40 and 100: the fraction is dropped (40.7
        // becomes 40, not 41), and a value equal to the one before is not reported again (0.4
        // becomes a second 0).
        for (const double report : {0.0, 0.4, 40.0, 40.7, 100.0}) {
            listener->onReport(coretest::progressReport(report));
        }
        return CXSyncResult(
            {}, !withError, "etag", false,
            withError ? std::optional(CXErrorInfo(700002, "sync failed")) : std::nullopt);
    };
    // One flag fills both pin lists, with one file each, which is why the pinned rows expect two
    // setPinState calls.
    const std::vector<CloudFileModel> onloaded =
        row.pinned ? std::vector<CloudFileModel>{{"n1", "x", std::nullopt, 0, "l1"}}
                   : std::vector<CloudFileModel>{};
    const std::vector<CloudFileModel> offloaded =
        row.pinned ? std::vector<CloudFileModel>{{"n3", "y", std::nullopt, 0, "l1"}}
                   : std::vector<CloudFileModel>{};
    const std::vector<CXCoreSyncFileResult> revert =
        row.toRevert ? std::vector<CXCoreSyncFileResult>{{"n1", "a/x", std::nullopt,
                                                          CXCoreSyncFileOperation::upload}}
                     : std::vector<CXCoreSyncFileResult>{};
    RunOutcome outcome;
    ASSERT_NO_FATAL_FAILURE(run(outcome, onloaded, offloaded, revert));
    // Compares the whole recorded list, so an extra, missing or reordered core call fails the row.
    EXPECT_EQ(core->operations(), row.calls);
    EXPECT_EQ(outcome.errorKind(), row.error);
    EXPECT_EQ(outcome.resultValue().has_value(), row.delivered);
    if (row.delivered) {
        EXPECT_EQ(outcome.resultValue()->error.has_value(), withError);
        EXPECT_EQ(outcome.deliveredOn(), "com.lockerSynRunner.queue");
        // The listing of a/x and the folder a, as the file records read it back.
        std::vector<std::pair<QString, QString>> records;
        for (const FileItem& item : database->allItems()) {
            records.emplace_back(item.name, item.state);
        }
        // The order counts as well: the records are expected as the core listed them, with the
        // file ahead of its folder.
        EXPECT_EQ(records, (std::vector<std::pair<QString, QString>>{{"a/x", "onloaded"},
                                                                     {"a", "onloaded"}}));
    }
    // Rows that fail in the revert or the pin step never reach the sync, so they have no progress
    // to compare.
    if (std::find(row.calls.begin(), row.calls.end(), "lockerSyncNoLoad") != row.calls.end()) {
        EXPECT_EQ(outcome.progressValues(), (std::vector<int>{0, 40, 100}));
    }
    for (const auto& call : core->calls()) {
        if (call.operation == "setPinState") {
            // Pinned first (1), then unpinned (2), at the mount path.
            EXPECT_EQ(call.arguments[1], kMount.toStdString());
        }
    }
}

// The locker's database is read at each run: one opened after the first run serves the second.
TEST_F(LockerSyncRunnerSteps, ADatabaseOpenedAfterTheFirstRunIsUsedByTheSecond) {
    // Keeps the database open while the fixture's pointer is null. The same runner then serves
    // both runs, so the second can only succeed if the database is looked up again.
    const auto opened = database;
    database.reset();
    RunOutcome first;
    ASSERT_NO_FATAL_FAILURE(run(first, {}, {}, {}));
    EXPECT_EQ(first.errorKind(), CommonError::objectStoreHelperNotProvided().what());
    database = opened;
    RunOutcome second;
    ASSERT_NO_FATAL_FAILURE(run(second, {}, {}, {}));
    EXPECT_EQ(second.errorKind(), "none");
    ASSERT_TRUE(second.resultValue().has_value());
    EXPECT_EQ(opened->allItems().size(), 2u);
}

// The first stream is never subscribed to, and draining the queue shows that it made no core call.
// Each run() then creates and subscribes to its own stream, so two runs give counts of exactly 2.
TEST_F(LockerSyncRunnerSteps, NothingRunsBeforeTheSubscriptionAndEachSubscriptionIsARun) {
    const auto runStream = runner->sync({}, {}, {}, {});
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(core->operations().empty());
    RunOutcome a;
    RunOutcome b;
    ASSERT_NO_FATAL_FAILURE(run(a, {}, {}, {}));
    ASSERT_NO_FATAL_FAILURE(run(b, {}, {}, {}));
    EXPECT_EQ(core->count("lockerSyncNoLoad"), 2);
    EXPECT_EQ(core->count("getUserQuotas"), 2);
}

TEST(ListedFileConversion, TheTable) {
    const CryptoToolbox toolbox;
    // Fixes the node, the size and the last flag, so that the cases differ only in path, type and
    // icon.
    const auto converted = [&](QString path, FileType type, std::optional<QByteArray> icon) {
        return listedFile({"node", std::move(path), type, 42, std::move(icon), true}, kMount,
                          toolbox);
    };
    const ListedFile plain = converted(kMount + "/a/x.txt", FileType::file, std::nullopt);
    EXPECT_EQ(plain, (ListedFile{"node", "a/x.txt", 42, "file", std::nullopt, true}));
    // The first three bytes encode to "+/+/", whose characters differ in the URL-safe alphabet,
    // and the single fourth byte forces "==" padding. The length is passed because the data
    // contains a zero byte.
    EXPECT_EQ(converted(kMount + "/i", FileType::file, QByteArray("\xfb\xff\xbf\x00", 4)).icon,
              QString("+/+/AA=="));
    struct Row {
        FileType type;
        const char* text;
    };
    for (const Row& row :
         {Row{FileType::directory, "directory"}, Row{FileType::symlink, "symlink"},
          Row{FileType::unsupported, "unsupported"}, Row{FileType::unknown, "unknown"}}) {
        EXPECT_EQ(converted(kMount + "/d", row.type, std::nullopt).type, row.text);
    }
    // Every occurrence of the mount path and "/" goes; a path outside it stays as it is.
    EXPECT_EQ(converted(kMount + "/b" + kMount + "/c", FileType::file, std::nullopt).name, "bc");
    EXPECT_EQ(converted("/elsewhere/c", FileType::file, std::nullopt).name, "/elsewhere/c");
}

}  // namespace
