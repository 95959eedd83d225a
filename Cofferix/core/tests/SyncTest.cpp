// The sync, pin-state and revert services over a scripted core, and the sync result records.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <cmath>
#include <limits>
#include <thread>

#include "StreamRecorder.h"
#include "core/CXCoreClient.h"
#include "core/CXCoreSyncService.h"
#include "core/JsonDecoding.h"
#include "core/testing/FakeCore.h"
#include "core/testing/RecordingProgress.h"

namespace {

using namespace cofferix;
using coretest::FakeCore;
using coretest::onlyValue;
using coretest::progressReport;
using Operation = CXCoreSyncFileOperation;

// Runs syncs, pin-state changes and reverts on a scripted core, then turns sync records into
// results and JSON. A test scripts syncAnswer, which receives the listener that the service hands
// to the core, and plays the core by sending reports from inside the call; the recording listener
// then holds what the service let through. A sync that the core refuses arrives as a value with
// the error in it, while a client without a core fails the stream. The pin tests compare the
// recorded calls with the requests a row expects.
class Sync : public testing::Test {
protected:
    // Runs one sync whose core sends these reports ("c" before a value: a completion).
    std::vector<std::int64_t> progressOf(const std::vector<double>& reports,
                                         const std::vector<double>& completions = {}) {
        // Takes copies of both lists, because the core keeps this answer after progressOf has
        // returned.
        core->syncAnswer = [reports, completions](const std::shared_ptr<CXProgressListener>& l) {
            for (const double value : reports) {
                l->onReport(progressReport(value));
            }
            for (const double value : completions) {
                l->onComplete(progressReport(value));
            }
            // Sent in every run, yet no expected list holds a 50: this callback is not passed on
            // to the listener.
            l->onProgress(50);
            return CXSyncResult({}, true, "etag", false, std::nullopt);
        };
        auto listener = std::make_shared<coretest::RecordingProgress>();
        // Waits for the end of the stream, so the listener has received everything before its
        // values are read.
        EXPECT_TRUE(onlyValue(service.syncNoLoad("locker", "/path", listener)).has_value());
        return listener->values();
    }

    // Core, client and service are each built from the one before, so this order must stay.
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<CXCoreClient> client = std::make_shared<CXCoreClient>(core);
    CXCoreSyncService service{client};
};

struct ProgressRow {
    const char* label;
    // What the core reports, with fractions; passedOn is what the caller's listener must see of
    // it.
    std::vector<double> reports;
    std::vector<std::int64_t> passedOn;
};

class Progress : public Sync, public testing::WithParamInterface<ProgressRow> {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Reports, Progress,
    testing::Values(ProgressRow{"FirstIsPassedOn", {0.4}, {0}},
                    ProgressRow{"ChangesOnly", {12.2, 12.9, 13.0}, {12, 13}},
                    ProgressRow{"NextFileStartsLower", {99.5, 3.1}, {99, 3}},
                    ProgressRow{"TruncatedTowardZero", {-0.5, -1.5}, {0, -1}},
                    ProgressRow{"NotANumberIsDropped", {kNaN, 5.0, kNaN, 5.5}, {5}},
                    ProgressRow{"InfinityIsDropped", {kInf, -kInf, 7.0}, {7}},
                    ProgressRow{
                        "OutOfRangeIsDropped", {1e19, -1e19, 9.223372036854775807e18, 8.0}, {8}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(Progress, WholePercentagesAsTheyChange) {
    EXPECT_EQ(progressOf(GetParam().reports), GetParam().passedOn);
}

TEST_F(Sync, CompletionReportPassesNothingOnAndKeepsThePrevious) {
    EXPECT_EQ(progressOf({40.0}, {100.0}), (std::vector<std::int64_t>{40}));
    // After the completion the same percentage is still not passed on again.
    core->syncAnswer = [](const std::shared_ptr<CXProgressListener>& l) {
        l->onReport(progressReport(40.2));
        l->onComplete(progressReport(100));
        // Cut to 40 again. Had the completion cleared or replaced the last value, a second 40
        // would be passed on.
        l->onReport(progressReport(40.7));
        return CXSyncResult({}, true, "", false, std::nullopt);
    };
    auto listener = std::make_shared<coretest::RecordingProgress>();
    EXPECT_TRUE(onlyValue(service.syncNoLoad("locker", "/path", listener)).has_value());
    EXPECT_EQ(listener->values(), (std::vector<std::int64_t>{40}));
}

// The last value belongs to one sync and not to the service; otherwise the second run would pass
// nothing on.
TEST_F(Sync, EachSyncStartsAfresh) {
    EXPECT_EQ(progressOf({30.0}), (std::vector<std::int64_t>{30}));
    EXPECT_EQ(progressOf({30.0}), (std::vector<std::int64_t>{30}));
}

TEST_F(Sync, NoListenerStillSyncs) {
    core->syncAnswer = [](const std::shared_ptr<CXProgressListener>& l) {
        // The core gets a listener object to report to even when the caller gave none.
        l->onReport(progressReport(10));
        return CXSyncResult({}, true, "", false, std::nullopt);
    };
    EXPECT_TRUE(onlyValue(service.syncNoLoad("locker", "/path", nullptr)).has_value());
}

// The core reports from its transfer threads at once.
TEST_F(Sync, ReportsFromTwoThreadsAtOnce) {
    core->syncAnswer = [](const std::shared_ptr<CXProgressListener>& l) {
        auto send = [l](double base) {
            for (int i = 0; i < 200; ++i) {
                // Both threads send the whole numbers 0 to 49 four times over, one with .5 added
                // that is cut off again, so they keep offering equal values to each other.
                l->onReport(progressReport(base + (i % 50)));
            }
        };
        std::thread a(send, 0.0);
        std::thread b(send, 0.5);
        // Both threads must be done before the sync returns, so that no report comes after the
        // result.
        a.join();
        b.join();
        return CXSyncResult({}, true, "", false, std::nullopt);
    };
    auto listener = std::make_shared<coretest::RecordingProgress>();
    EXPECT_TRUE(onlyValue(service.syncNoLoad("locker", "/path", listener)).has_value());
    const auto values = listener->values();
    ASSERT_FALSE(values.empty());
    // The order of the values differs from run to run; that no two neighbours are equal must hold
    // in all of them.
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_NE(values[i], values[i - 1]);  // changes only, whatever the interleaving
    }
}

TEST_F(Sync, FailedSyncIsAValueAndRenewsNothing) {
    struct Renewals final : CXCoreClientTokenRefreshDelegate {
        std::optional<QString> currentToken() const override { return "t"; }
        rx::Observable<QString> renewToken() override {
            ++count;
            return rx::Observable<QString>::just("new");
        }
        std::atomic<int> count = 0;
    };
    auto renewals = std::make_shared<Renewals>();
    client->setTokenRenewDelegate(renewals);
    // An unauthorized answer with a renewal delegate in place: the sync must neither ask for a new
    // token nor be sent again, which the two counts at the end show.
    core->failNext("lockerSyncNoLoad", {CXErrorInfo(504401, "unauthorized")});
    const auto result = onlyValue(service.syncNoLoad("locker", "/path", nullptr));
    ASSERT_TRUE(result.has_value());
    // The caller has to look into the result, since the stream itself completes normally.
    EXPECT_FALSE(result->syncCompleted);
    EXPECT_EQ(result->error,
              coretest::executionError(CXCoreErrorType::cxNetUnauthorized, "unauthorized"));
    EXPECT_EQ(renewals->count, 0);
    EXPECT_EQ(core->count("lockerSyncNoLoad"), 1);
}

TEST_F(Sync, WithoutInterfaceObjectFailsOnce) {
    CXCoreSyncService absent(std::make_shared<CXCoreClient>(nullptr));
    // With no core at all there is no record to wrap, so here the stream fails.
    EXPECT_EQ(coretest::failure(absent.syncNoLoad("locker", "/path", nullptr)),
              CXCoreError::clientNotInitialised());
}

CloudFileModel file(const char* id) {
    return CloudFileModel{id, "name", std::nullopt, 0};
}

// Nothing to do still gives the one value, so callers need no special case for empty lists.
TEST_F(Sync, EmptyPinListsMakeNoCall) {
    EXPECT_TRUE(onlyValue(service.setPinStates("locker", "/path", {}, {})).has_value());
    CXCoreForceRevertFilesService revert(client);
    EXPECT_TRUE(onlyValue(revert.forceRevertFiles("locker", "/path", {})).has_value());
    EXPECT_TRUE(core->calls().empty());
}

using Ids = std::vector<const char*>;
using CallArguments = std::vector<std::vector<std::string>>;

struct PinRow {
    const char* label;
    Ids keepLocal;
    Ids offload;
    // The core refuses the first request.
    bool firstFails;
    // The core lists every id as ignored.
    bool ignored;
    // The requests that must have been made, in order (a failed run: its first ones).
    CallArguments requests;
};

// Keeps the printed parameter to its label.
void PrintTo(const PinRow& row, std::ostream* out) {
    *out << row.label;
}

class PairedPinStateRequests : public Sync, public testing::WithParamInterface<PinRow> {};

// Keeps order and duplicates, which the expected requests rely on.
std::vector<CloudFileModel> files(const Ids& ids) {
    std::vector<CloudFileModel> made;
    for (const char* id : ids) {
        made.push_back(file(id));
    }
    return made;
}

TEST_P(PairedPinStateRequests, OneValueAfterEveryRequestOrTheFirstFailure) {
    const PinRow& row = GetParam();
    const CXErrorInfo refusal(400090, "not in sync");
    if (row.firstFails) {
        // Refuses one request only; a later one would succeed.
        core->failNext("setPinState", {refusal});
    }
    if (row.ignored) {
        core->pinAnswer = [] {
            const CXErrorInfo skipped(400091, "not a file");
            // Each file has its error, but the record as a whole has none, and that is what lets
            // the stream still give its value.
            return CXSetPinStateResult({}, {{"a", skipped}, {"b", skipped}, {"c", skipped}},
                                       std::nullopt);
        };
    }
    auto stream = service.setPinStates("locker", "/path", files(row.keepLocal), files(row.offload));
    // Nothing reaches the core before the subscription.
    EXPECT_TRUE(core->calls().empty());
    coretest::StreamRecorder<rx::Unit> recorder(stream);
    ASSERT_TRUE(recorder.waitEnd());
    if (row.firstFails) {
        EXPECT_FALSE(recorder.completed());
        EXPECT_TRUE(recorder.values().empty());
        EXPECT_EQ(recorder.coreError(), CXCoreError::fromErrorInfo(refusal));
    } else {
        EXPECT_TRUE(recorder.completed());
        EXPECT_EQ(recorder.values().size(), 1u);
    }
    const auto calls = core->calls();
    CallArguments made;
    for (const auto& call : calls) {
        EXPECT_EQ(call.operation, "setPinState");
        EXPECT_EQ(call.queueLabel, "main");
        made.push_back(call.arguments);
    }
    if (row.firstFails) {
        // Whether the offload request still goes is the zip's business; the pinned goes first.
        ASSERT_GE(made.size(), row.requests.size());
        // One or two requests may have been made by now, so the list is cut to the part that is
        // certain. The check above keeps resize from padding a shorter list with empty entries.
        made.resize(row.requests.size());
    }
    EXPECT_EQ(made, row.requests);
}

// The last argument is "1" for files kept local and "2" for offloaded ones. A list that is empty
// sends no request, so the row with both empty expects none, and with both filled the "1" goes
// first. Ids go as given: c, a, c is sent as "c,a,c".
INSTANTIATE_TEST_SUITE_P(
    Rows, PairedPinStateRequests,
    testing::Values(
        PinRow{"BothEmpty", {}, {}, false, false, {}},
        PinRow{"OnlyOffloadedKeepsOrderAndDuplicates",
               {},
               {"c", "a", "c"},
               false,
               false,
               {{"locker", "/path", "c,a,c", "2"}}},
        PinRow{"OnlyKeptLocal", {"b"}, {}, false, false, {{"locker", "/path", "b", "1"}}},
        PinRow{"PinnedBeforeUnpinned",
               {"a", "b"},
               {"c"},
               false,
               false,
               {{"locker", "/path", "a,b", "1"}, {"locker", "/path", "c", "2"}}},
        PinRow{"FirstFails", {"a"}, {"b"}, true, false, {{"locker", "/path", "a", "1"}}},
        PinRow{"IgnoredIdsStillGiveTheValue",
               {"a", "b"},
               {"c"},
               false,
               true,
               {{"locker", "/path", "a,b", "1"}, {"locker", "/path", "c", "2"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Sync, EachSubscriptionRequestsAnew) {
    // The stream is a recipe, not a running request: subscribing twice sends the request twice.
    auto stream = service.setPinStates("locker", "/path", {file("a")}, {});
    EXPECT_TRUE(onlyValue(stream).has_value());
    EXPECT_TRUE(onlyValue(stream).has_value());
    EXPECT_EQ(core->count("setPinState"), 2);
}

TEST_F(Sync, RevertSendsThePathsAndDropsPerFileFailures) {
    // An error on a single file with none on the record: the revert still succeeds and the file's
    // error is not handed on.
    core->revertAnswer = [] {
        return CXForceRevertResult(
            {CXRevertFileInfo("a", CXErrorInfo(707001, "Failed to revert file in read-only"))},
            std::nullopt);
    };
    CXCoreForceRevertFilesService revert(client);
    std::vector<CXCoreSyncFileResult> files{{"id-a", "a", std::nullopt, Operation::upload},
                                            {"id-b", "dir/b", std::nullopt, Operation::download}};
    EXPECT_TRUE(onlyValue(revert.forceRevertFiles("locker", "/path", files)).has_value());
    // Reverts are asked for by path, not by id, joined with commas in the given order.
    EXPECT_EQ(core->calls().at(0).arguments,
              (std::vector<std::string>{"locker", "/path", "a,dir/b"}));
    // The same error type on the record itself does fail the stream.
    core->revertAnswer = [] { return CXForceRevertResult({}, CXErrorInfo(701009, "no journal")); };
    EXPECT_EQ(coretest::failure(revert.forceRevertFiles("locker", "/path", files)),
              CXCoreError::fromErrorInfo(CXErrorInfo(701009, "no journal")));
}

// Sync results.
TEST(SyncResult, ActionCodesGiveTheOperation) {
    std::vector<CXFileInfo> files;
    // Only 1 means download, and 3 and 4 both mean upload; the others, 9 included, become
    // unsupported. Up to 5 the code is also the index in the list.
    for (const std::int64_t action : {0, 1, 2, 3, 4, 5, 9}) {
        files.emplace_back("f" + std::to_string(action), "id" + std::to_string(action),
                           static_cast<CXActionType>(action), std::nullopt);
    }
    files[2].error = CXErrorInfo(707004, "unlisted");
    const CXCoreSyncResult result(CXSyncResult(files, true, "etag", true, std::nullopt));
    std::vector<Operation> operations;
    for (const auto& entry : result.files) {
        operations.push_back(entry.operationPerformed);
    }
    EXPECT_EQ(operations,
              (std::vector<Operation>{Operation::unsupported, Operation::download,
                                      Operation::unsupported, Operation::upload, Operation::upload,
                                      Operation::unsupported, Operation::unsupported}));
    // A file's code goes through the same mapping as a whole record's, so an unlisted one becomes
    // unknown with its text kept.
    EXPECT_EQ(result.files[2].error,
              coretest::executionError(CXCoreErrorType::unknown, "unlisted"));
    EXPECT_EQ(result.files[3].fileId, "id3");
    EXPECT_EQ(result.files[3].path, "f3");
    // The filter keeps the list's order: f3, then f4.
    ASSERT_EQ(result.uploadedFiles().size(), 2u);
    EXPECT_EQ(result.uploadedFiles()[1].path, "f4");
    ASSERT_EQ(result.downloadedFiles().size(), 1u);
    EXPECT_EQ(result.downloadedFiles()[0].path, "f1");
}

TEST(SyncResult, EmptyRecord) {
    const CXCoreSyncResult result(CXSyncResult({}, false, "", false, std::nullopt));
    EXPECT_FALSE(result.syncCompleted);
    // An incomplete sync does not get an error made up for it.
    EXPECT_FALSE(result.error.has_value());
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(result.uploadedFiles().empty());
    EXPECT_TRUE(result.downloadedFiles().empty());
}

// Text that is not valid JSON gives an empty object here, not a failure, so a slip in a test's
// text would be tested as {}.
QJsonObject parsed(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

TEST(SyncResultJson, RoundTrips) {
    // Covers a file without an error, an error kind without details and one with a type and a
    // message.
    const CXCoreSyncResult result(
        false, coretest::executionError(CXCoreErrorType::unknown, "whole"),
        {{"id-1", "a", std::nullopt, Operation::upload},
         {"id-2", "b", CXCoreError::tokenNotFound(), Operation::download},
         {"id-3", "c", coretest::executionError(CXCoreErrorType::cxNetConflict, "c"),
          Operation::unsupported}});
    const auto stored = result.toJson();
    EXPECT_EQ(CXCoreSyncResult::fromJson(stored), result);
    // No error is stored by leaving the member out, not by writing null.
    EXPECT_FALSE(stored["files"].toArray()[0].toObject().contains("error"));
    // The unknown type is stored as -1 and has to be read back from that.
    EXPECT_EQ(stored["error"].toObject(),
              parsed(R"({"executionError":{"info":{"type":-1,"internalMessage":"whole"}}})"));
    const CXCoreSyncFileResult plain{"id", "p", std::nullopt, Operation::download};
    EXPECT_EQ(CXCoreSyncFileResult::fromJson(plain.toJson()), plain);
}

// The operation is the key and its value an object whose contents are ignored. Keys that are not
// known are passed over, so "download" with "extra" still counts as one.
TEST(SyncResultJson, OperationObjects) {
    EXPECT_EQ(toJson(Operation::download), parsed(R"({"download":{}})"));
    EXPECT_EQ(syncFileOperationFromJson(parsed(R"({"download":{},"extra":{}})")),
              Operation::download);
    EXPECT_EQ(syncFileOperationFromJson(parsed(R"({"upload":{"ignored":1}})")), Operation::upload);
    // Two known keys, no key, and only an unknown one: none of them leaves exactly one operation.
    for (const char* bad : {R"({"upload":{},"download":{}})", R"({})", R"({"other":{}})"}) {
        try {
            syncFileOperationFromJson(parsed(bad));
            // Reached only if nothing was thrown.
            ADD_FAILURE() << bad;
        } catch (const CXCoreDecodingError& error) {
            EXPECT_EQ(error.kind(), CXCoreDecodingError::Kind::typeMismatch);
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
        }
    }
    // The right key is not enough; its value must be an object.
    EXPECT_THROW(syncFileOperationFromJson(parsed(R"({"upload":true})")), CXCoreDecodingError);
}

TEST(SyncResultJson, MissingOrMistypedMembersFail) {
    // Each text breaks one rule: a missing member, a number in place of a bool, text or object, an
    // error type that is refused, or two kinds in one error. A single bad file entry fails the
    // whole result, so nothing is read in part.
    for (
        const char* bad :
        {R"({"files":[]})", R"({"syncCompleted":true})", R"({"syncCompleted":1,"files":[]})",
         R"({"syncCompleted":true,"files":[{"fileId":"i","path":"p"}]})",
         R"({"syncCompleted":true,"files":[{"fileId":1,"path":"p","operationPerformed":{"upload":{}}}]})",
         R"({"syncCompleted":true,"files":[],"error":{"executionError":{"info":{"type":704008,"internalMessage":""}}}})",
         R"({"syncCompleted":true,"files":[],"error":{"tokenNotFound":{},"unknownError":{"message":""}}})",
         R"({"syncCompleted":true,"files":[3]})"}) {
        EXPECT_THROW(CXCoreSyncResult::fromJson(parsed(bad)), CXCoreDecodingError) << bad;
    }
    // Reading takes null for no error, although writing leaves the member out.
    const auto nullError =
        CXCoreSyncResult::fromJson(parsed(R"({"syncCompleted":true,"files":[],"error":null})"));
    EXPECT_FALSE(nullError.error.has_value());
}

}  // namespace
