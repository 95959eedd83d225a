// The core client's one wrapper over a scripted core: where calls run, what an absent interface
// object gives, error records, and the one renewal on a token error.
#include <gtest/gtest.h>

#include <atomic>

#include "StreamRecorder.h"
#include "core/CXCoreClient.h"
#include "core/CXCoreSessionServices.h"
#include "core/testing/FakeCore.h"

namespace {

using namespace cofferix;
using coretest::executionError;
using coretest::failure;
using coretest::FakeCore;
using coretest::onlyValue;
using coretest::StreamRecorder;
using rx::Unit;

// The code that counts as a refused token. Scripting it as a failure is how the tests set off a
// renewal.
const CXErrorInfo kUnauthorized(504401, "Error 05-04401: unauthorized");

// A token service that answers at once with "renewed-<n>", or fails.
class ScriptedDelegate final : public CXCoreClientTokenRefreshDelegate {
public:
    std::optional<QString> currentToken() const override {
        std::lock_guard lock(m_mutex);
        return m_token;
    }
    // The work happens on subscription, so m_renewals counts renewals that ran, not streams handed
    // out. The stream holds a bare `this`, so the delegate must outlive a running renewal.
    rx::Observable<QString> renewToken() override {
        return rx::Observable<QString>::create([this](rx::Observer<QString> observer) {
            // Counted before the failure check, so a failed renewal counts too. The first
            // successful one on a fresh delegate gives "renewed-1".
            const int number = ++m_renewals;
            if (m_fail) {
                observer.onError(std::make_exception_ptr(CXCoreError::unknownError("no renewal")));
                return;
            }
            const QString token = QStringLiteral("renewed-%1").arg(number);
            {
                // The inner scope releases the mutex before onNext. A subscriber that answers by
                // calling currentToken() would otherwise lock the same non-recursive mutex twice
                // on one thread.
                std::lock_guard lock(m_mutex);
                m_token = token;
            }
            observer.onNext(token);
            observer.onCompleted();
        });
    }
    void setToken(std::optional<QString> token) {
        std::lock_guard lock(m_mutex);
        m_token = std::move(token);
    }

    std::atomic<int> m_renewals = 0;
    std::atomic<bool> m_fail = false;

private:
    // Guards m_token, so that the token may be read or renewed on another thread than the test's
    // own.
    mutable std::mutex m_mutex;
    // A fresh delegate already has a token, so opening a session needs no renewal unless a test
    // clears it with setToken(std::nullopt).
    std::optional<QString> m_token = QStringLiteral("stored");
};

// Each test gets its own client, core and delegate, so recorded calls, scripted failures and
// renewal counts start from zero.
class CoreClient : public testing::Test {
protected:
    // The body runs after all member initialisers, so the client and the delegate declared below
    // already exist here.
    CoreClient() { client->setTokenRenewDelegate(delegate); }

    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<CXCoreClient> client = std::make_shared<CXCoreClient>(core);
    // The fixture keeps the delegate alive, because the client holds it only weakly. Resetting
    // this pointer is how a test takes the delegate away.
    std::shared_ptr<ScriptedDelegate> delegate = std::make_shared<ScriptedDelegate>();
};

// Every operation once, by the interface operation it calls.
struct OperationRow {
    // Must be the name FakeCore records, as it is passed to failNext() and count(). It also
    // becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* operation;
    bool scheduled;                          // on the core queue
    bool succeedsAbsent;                     // an absent interface object counts as success
    // Takes the client as a parameter so that a row can also run against a client other than the
    // fixture's, as AbsentInterfaceObject does.
    std::function<bool(CXCoreClient&)> run;  // true when it succeeded
};

// Subscribes, waits for the end and asks for exactly one value followed by completion. An error or
// an empty stream gives false, while a stream that does not end in time also fails the test
// itself.
template <class T>
bool succeeded(const rx::Observable<T>& stream) {
    StreamRecorder<T> recorder(stream);
    EXPECT_TRUE(recorder.waitEnd());
    return recorder.completed() && recorder.values().size() == 1;
}

// The names are the core's, which can differ from the client's: createAccountSession() is recorded
// as "createAccountSessionUrls". Arguments are mere fillers, since the scripted core succeeds
// unless told to fail.
const std::vector<OperationRow> kOperations = {
    {"createAccountSessionUrls", true, false,
     [](CXCoreClient& c) { return succeeded(c.createAccountSession()); }},
    {"addIdentity", true, false,
     [](CXCoreClient& c) {
         return succeeded(c.addIdentity({"user", "key", std::vector<std::uint8_t>(32),
                                         CXSecretBytes(std::vector<std::uint8_t>(64))}));
     }},
    {"addB2BIdentity", true, false,
     [](CXCoreClient& c) { return succeeded(c.addB2BIdentity({})); }},
    {"destroy", true, true, [](CXCoreClient& c) { return succeeded(c.destroy()); }},
    {"lockerCreateFromProperties", true, false,
     [](CXCoreClient& c) { return succeeded(c.lockerCreateFromProperties({})); }},
    {"lockerDelete", true, false, [](CXCoreClient& c) { return succeeded(c.lockerDelete("id")); }},
    {"lockerRename", true, false,
     [](CXCoreClient& c) { return succeeded(c.lockerRename("id", "name")); }},
    {"getUserQuotas", true, false, [](CXCoreClient& c) { return succeeded(c.getUserQuotas()); }},
    {"lockerSyncNoLoad", false, false,
     [](CXCoreClient& c) { return succeeded(c.lockerSyncNoLoad("id", "/path", nullptr)); }},
    {"setPinState", false, false,
     [](CXCoreClient& c) {
         return succeeded(c.setPinState("id", "/path", {"n"}, CXVexoPinState::pinned));
     }},
    {"forceRevertFiles", false, false,
     [](CXCoreClient& c) { return succeeded(c.forceRevertFiles("id", "/path", {"a"})); }},
    {"listLocalFiles", false, false,
     [](CXCoreClient& c) { return succeeded(c.listLocalFiles("/path", 3)); }},
    {"getThumbnails", false, false,
     [](CXCoreClient& c) { return succeeded(c.getThumbnails({"n"}, "/path")); }},
    {"areLockersRemote", true, false,
     [](CXCoreClient& c) { return succeeded(c.areLockersRemote({"id"})); }},
    {"lockerMigrateV1", true, false,
     [](CXCoreClient& c) {
         return succeeded(c.lockerMigrateV1("id", CXSecretBytes(), "/to", std::nullopt));
     }},
    {"lockerMigrateV2ToV3", true, false,
     [](CXCoreClient& c) { return succeeded(c.lockerMigrateV2ToV3("id", CXSecretBytes())); }},
};

class EveryOperation : public CoreClient, public testing::WithParamInterface<OperationRow> {};

INSTANTIATE_TEST_SUITE_P(Table, EveryOperation, testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.operation); });

TEST_P(EveryOperation, RunsOnItsQueueOncePerSubscription) {
    const auto& row = GetParam();
    EXPECT_TRUE(row.run(*client));
    // The second run subscribes to a second stream. Exactly two records then show that no
    // subscription calls the core twice and that none is answered from an earlier result.
    EXPECT_TRUE(row.run(*client));
    const auto calls = core->calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.operation, row.operation);
        // The test's own thread is the GUI thread, whose queue is "main".
        EXPECT_EQ(call.queueLabel, row.scheduled ? "com.cxcore.queue" : "main");
    }
}

TEST_P(EveryOperation, AbsentInterfaceObject) {
    const auto& row = GetParam();
    // The fixture's client has a core, so this test builds its own around a null one. The delegate
    // is set so that a renewal would be possible and the count at the end means something.
    CXCoreClient absent(nullptr);
    absent.setTokenRenewDelegate(delegate);
    if (row.succeedsAbsent) {
        EXPECT_TRUE(row.run(absent));
    } else {
        EXPECT_FALSE(row.run(absent));
    }
    // An absent core must not pass for a token error: with the delegate in place, that would show
    // up here as a renewal.
    EXPECT_EQ(delegate->m_renewals, 0);
}

// A sync's error is part of its result: the other operations fail with the record's error.
std::vector<OperationRow> failingOperations() {
    std::vector<OperationRow> rows;
    std::copy_if(kOperations.begin(), kOperations.end(), std::back_inserter(rows),
                 [](const auto& row) { return std::string(row.operation) != "lockerSyncNoLoad"; });
    return rows;
}

// A suite name of its own, because rows are handed to the suite that is named: EveryOperation's 16
// rows include the sync, while this suite gets the 15 others.
class FailingOperation : public EveryOperation {};

INSTANTIATE_TEST_SUITE_P(Table, FailingOperation, testing::ValuesIn(failingOperations()),
                         [](const auto& info) { return std::string(info.param.operation); });

TEST_P(FailingOperation, ErrorRecordWithUnlistedCodeIsUnknown) {
    const auto& row = GetParam();
    // A scripted failure is used up by one call. A client that wrongly repeated the call would
    // succeed the second time and break the EXPECT_FALSE. Code -1 is listed as unknown itself and
    // 704008 is not listed at all, yet both must end this way.
    core->failNext(row.operation, {CXErrorInfo(-1, "minus one")});
    EXPECT_FALSE(row.run(*client));
    core->failNext(row.operation, {CXErrorInfo(704008, "busy")});
    EXPECT_FALSE(row.run(*client));
    EXPECT_EQ(delegate->m_renewals, 0);
}

TEST_P(FailingOperation, RefusedTokenRenewsOnceAndRepeats) {
    const auto& row = GetParam();
    // Only the first call is refused. The client renews, calls again and finds no failure left, so
    // the subscriber sees plain success while the core has two records and the delegate one
    // renewal.
    core->failNext(row.operation, {kUnauthorized});
    EXPECT_TRUE(row.run(*client));
    EXPECT_EQ(delegate->m_renewals, 1);
    EXPECT_EQ(core->count(row.operation), 2);
}

TEST_F(CoreClient, ErrorRecordBecomesExecutionError) {
    // The code picks the type, 701007 giving cxCoreRenameToEmptyName, and the record's text is
    // kept word for word as the internal message.
    core->failNext("lockerRename", {CXErrorInfo(701007, "Locker must have name")});
    EXPECT_EQ(failure(client->lockerRename("id", "")),
              executionError(CXCoreErrorType::cxCoreRenameToEmptyName, "Locker must have name"));
}

TEST_F(CoreClient, SecondRefusalReachesTheSubscriber) {
    // Two failures are queued, for the first call and for its repeat. The second one must go to
    // the subscriber; a further renewal would raise the count to 2 and let a third call succeed.
    core->failNext("getUserQuotas", {kUnauthorized, kUnauthorized});
    EXPECT_EQ(failure(client->getUserQuotas()), CXCoreError::fromErrorInfo(kUnauthorized));
    EXPECT_EQ(delegate->m_renewals, 1);
    EXPECT_EQ(core->count("getUserQuotas"), 2);
}

TEST_F(CoreClient, RenewalFailureReplacesTheFirstError) {
    delegate->m_fail = true;
    core->failNext("lockerDelete", {kUnauthorized});
    EXPECT_EQ(failure(client->lockerDelete("id")), CXCoreError::unknownError("no renewal"));
    // Without a new token there is no point in a repeat, so the core is called once and the
    // subscriber gets the renewal's error in place of the 504401.
    EXPECT_EQ(core->count("lockerDelete"), 1);
}

TEST_F(CoreClient, WithoutDelegateTokenErrorsPassUnchanged) {
    client->setTokenRenewDelegate({});
    core->failNext("getUserQuotas", {kUnauthorized});
    EXPECT_EQ(failure(client->getUserQuotas()), CXCoreError::fromErrorInfo(kUnauthorized));
    // The token for a session comes from the delegate. Without one the call fails before it
    // reaches the core, hence the count of 0 below, whereas the quotas call does reach the core
    // and fails there.
    EXPECT_EQ(failure(client->createAccountSession()), CXCoreError::tokenNotFound());
    EXPECT_EQ(delegate->m_renewals, 0);
    EXPECT_EQ(core->count("createAccountSessionUrls"), 0);
}

TEST_F(CoreClient, DelegateGoneBeforeTheErrorRenewsNothing) {
    core->failNext("getUserQuotas", {kUnauthorized});
    // The stream is made while the delegate still lives and subscribed to after it is gone, which
    // shows that making the stream does not keep the delegate alive.
    const auto stream = client->getUserQuotas();
    delegate.reset();  // the client and the stream hold it weakly
    EXPECT_EQ(failure(stream), CXCoreError::fromErrorInfo(kUnauthorized));
    // The renewal counter went away with the delegate, so the single core call has to show that
    // nothing was repeated.
    EXPECT_EQ(core->count("getUserQuotas"), 1);
}

TEST_F(CoreClient, OtherErrorsRenewNothing) {
    // A neighbour of 504401, chosen to show that the exact code decides on a renewal and not the
    // whole group of network errors.
    core->failNext("lockerCreateFromProperties", {CXErrorInfo(504403, "forbidden")});
    EXPECT_EQ(failure(client->lockerCreateFromProperties({})),
              executionError(CXCoreErrorType::cxNetForbidden, "forbidden"));
    EXPECT_EQ(delegate->m_renewals, 0);
}

TEST_F(CoreClient, SessionOpensWithTheStoredTokenAndBaseURLs) {
    EXPECT_TRUE(onlyValue(CXCoreAccountService(client).createAccountSession()).has_value());
    ASSERT_EQ(core->calls().size(), 1u);
    // The first recorded argument is the token, here the one the delegate started with. The ASSERT
    // above keeps the index from reading an empty list.
    EXPECT_EQ(core->calls()[0].arguments.at(0), "stored");
    EXPECT_EQ(delegate->m_renewals, 0);
}

TEST_F(CoreClient, SessionWithoutStoredTokenRenewsThenOpens) {
    delegate->setToken(std::nullopt);
    EXPECT_TRUE(onlyValue(client->createAccountSession()).has_value());
    EXPECT_EQ(delegate->m_renewals, 1);
    // One call, not two: the attempt without a token ends before the core, and only the repeat
    // after the renewal gets there.
    ASSERT_EQ(core->calls().size(), 1u);
    EXPECT_EQ(core->calls()[0].arguments.at(0), "renewed-1");
}

TEST_F(CoreClient, DestroyServiceEndsTheSession) {
    EXPECT_TRUE(onlyValue(CXCoreDestroyService(client).destroySession()).has_value());
    EXPECT_EQ(core->operations(), std::vector<std::string>{"destroy"});
}

TEST_F(CoreClient, IdentityKeysReachTheCoreUnchanged) {
    EXPECT_TRUE(onlyValue(client->addIdentity({"user", "key", std::vector<std::uint8_t>(32, 1),
                                               CXSecretBytes(std::vector<std::uint8_t>(64, 2))}))
                    .has_value());
    AddB2BIdentityParams b2b;
    b2b.organizationKeyId = "org";
    b2b.rootFolderId = "root";
    b2b.rootFolderPrivateKey = CXSecretBytes(std::vector<std::uint8_t>(64, 3));
    b2b.rootFolderSecretPrivateKey = CXSecretBytes(std::vector<std::uint8_t>(64, 4));
    EXPECT_TRUE(onlyValue(client->addB2BIdentity(std::move(b2b))).has_value());
    const auto calls = core->calls();
    ASSERT_EQ(calls.size(), 2u);
    // Keys appear in the record as their lengths in bytes, after the ids: a 32-byte and a 64-byte
    // key give "32" and "64".
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"user", "key", "32", "64"}));
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"org", "root", "64", "64"}));
}

TEST_F(CoreClient, DisposingDoesNotStopAStartedCall) {
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    // The answer refers to this test's local variables and blocks the core queue until `release`
    // is set, so the test must not return before the call has finished.
    core->quotasAnswer = [&] {
        started = true;
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
        return CXUserQuotas(1, 2, 3, std::nullopt);
    };
    StreamRecorder<CXUserQuotas> recorder(client->getUserQuotas());
    // Disposing earlier could keep the call from starting at all, which would be a different case
    // from the one tested.
    while (!started) {
        std::this_thread::yield();
    }
    recorder.subscription().dispose();
    release = true;
    // Waits while running the main queue, so that a value delivered there would reach the recorder
    // and be caught by the last check.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished.load(); }));
    // The queue has moved on: a later call runs, and the disposed one delivered nothing.
    EXPECT_TRUE(onlyValue(client->destroy()).has_value());
    EXPECT_EQ(core->operations(), (std::vector<std::string>{"getUserQuotas", "destroy"}));
    EXPECT_TRUE(recorder.values().empty());
}

// Are lockers remote: the overall error, else the first locker's, else the list.
TEST_F(CoreClient, RemoteCheckReportsTheFirstError) {
    // Lockers b and c both carry an error. The expected one is b's 600001, so list order decides,
    // and a's good answer is dropped along with the rest.
    core->remoteAnswer = [] {
        return CXLockersRemoteResList(
            {CXLockersRemoteRes("a", true, std::nullopt),
             CXLockersRemoteRes("b", false, CXErrorInfo(600001, "format")),
             CXLockersRemoteRes("c", false, CXErrorInfo(600002, "byte"))},
            std::nullopt);
    };
    EXPECT_EQ(failure(client->areLockersRemote({"a", "b", "c"})),
              executionError(CXCoreErrorType::uuidInvalidStringFormat, "format"));
    // Locker b has an error here too, but the overall 504500 must win over it.
    core->remoteAnswer = [] {
        return CXLockersRemoteResList({CXLockersRemoteRes("b", false, CXErrorInfo(600001, "x"))},
                                      CXErrorInfo(504500, "overall"));
    };
    EXPECT_EQ(failure(client->areLockersRemote({"b"})),
              executionError(CXCoreErrorType::cxNetInternalServerError, "overall"));
    // With no error record, `remote` being false is an ordinary answer, so the whole list comes
    // through in the order given.
    core->remoteAnswer = [] {
        return CXLockersRemoteResList({CXLockersRemoteRes("a", true, std::nullopt),
                                       CXLockersRemoteRes("b", false, std::nullopt)},
                                      std::nullopt);
    };
    const auto lockers = onlyValue(client->areLockersRemote({"a", "b"}));
    ASSERT_TRUE(lockers.has_value());
    ASSERT_EQ(lockers->size(), 2u);
    EXPECT_TRUE((*lockers)[0].remote);
    EXPECT_FALSE((*lockers)[1].remote);
}

}  // namespace
