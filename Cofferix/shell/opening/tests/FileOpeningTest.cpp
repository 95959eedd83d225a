/*
 * Drives a FileOpeningService through handleOpen and checks what it answers, logs, tracks, asks,
 * mounts and copies. Recording doubles stand in for the locker list, the user's readiness and the
 * dialogs; they keep the callbacks they are given, so a test decides when a mount ends, a button
 * is pressed or the user signs in. Harness wires the doubles to the service and collects its
 * output. Routing and naming run as tables, while the conversion tests use real folders in a
 * temporary directory and must call settleConversion before looking at the result, because the
 * folders are checked off the main thread.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ShellFakes.h"
#include "api/testing/RecordingDoubles.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "shell/opening/FileOpeningService.h"
#include "shell/opening/UserReadiness.h"

namespace {

using namespace cofferix;
using cofferix::testing::RecordingDialogPresenter;
using Kind = FileOpeningServiceFlow::Kind;

// One recorded mount request. onMounted is stored and not run, so the test calls it to play the
// end of the mount.
struct Mount {
    QString path;
    LockerType type;
    int retries;
    std::function<void()> onMounted;
};

// Copies nothing: start() is counted, and the test calls the stored completion with whatever
// outcome it wants to play.
class RecordingCopier final : public LockerFilesCopying {
public:
    void start() override { ++starts; }
    QUrl container;
    QList<QUrl> items;
    LockerCopyCompletion completion;
    int starts = 0;
};

// Keeps the calls in the order they came and changes nothing on disk. The copiers are shared with
// the caller, so a test can still inspect one after the service has let go of it.
class RecordingLockers final : public LockerOpeningPort {
public:
    void mountLockerAndMarkItAsPresented(const QUrl& locker, LockerType type, int retryCount,
                                         std::function<void()> onMounted) override {
        mounts.push_back({locker.toLocalFile(), type, retryCount, std::move(onMounted)});
    }
    std::shared_ptr<LockerFilesCopying> makeConversionCopier(
        const QUrl& container, const QList<QUrl>& items, LockerCopyCompletion completion) override {
        auto copier = std::make_shared<RecordingCopier>();
        copier->container = container;
        copier->items = items;
        copier->completion = std::move(completion);
        copiers.push_back(copier);
        return copier;
    }
    QStringList mountedPaths() const {
        QStringList paths;
        for (const Mount& mount : mounts) {
            paths << mount.path;
        }
        return paths;
    }

    std::vector<Mount> mounts;
    std::vector<std::shared_ptr<RecordingCopier>> copiers;
};

class SwitchableReadiness final : public UserReadiness {
public:
    bool isUserReady() const override { return ready; }
    void addUserBecameReadyListener(std::function<void()> listener) override {
        waiting.push_back(std::move(listener));
    }
    // The user signs in and unlocks: the waiting work runs once, in order.
    void becomeReady() {
        // Set before the listeners run, so that one asking isUserReady() gets true.
        ready = true;
        // The list is moved out first: a listener that adds another one then does not disturb the
        // loop, and the new one waits for the next becomeReady(). The clear() puts the moved-from
        // vector into a known empty state.
        auto listeners = std::move(waiting);
        waiting.clear();
        for (auto& listener : listeners) {
            listener();
        }
    }
    bool ready = true;
    std::vector<std::function<void()>> waiting;
};

// The service reads signedIn and secretKey through callbacks, so a test may change them at any
// time. mountPoints is copied into its callback when the service is built, so a change there, or
// to home, has to be followed by rebuild().
struct Harness {
    bool signedIn = false;
    bool secretKey = false;
    int keyReads = 0;
    std::vector<QString> mountPoints;
    // Shared with the checks off the main thread.
    std::shared_ptr<std::atomic<int>> mountTableReads = std::make_shared<std::atomic<int>>(0);
    QString home = QStringLiteral("/nonexistent-home");
    std::shared_ptr<RecordingLockers> lockers = std::make_shared<RecordingLockers>();
    std::shared_ptr<SwitchableReadiness> readiness = std::make_shared<SwitchableReadiness>();
    std::shared_ptr<RecordingDialogPresenter> dialogs =
        std::make_shared<RecordingDialogPresenter>();
    std::vector<TrackableEvent> events;
    apitest::LogCapture log;
    // Declared last and so destroyed first, while the log, the events and the flags that its
    // callbacks refer to still exist.
    std::shared_ptr<FileOpeningService> service;

    Harness() { rebuild(); }
    // A conversion's checks still under way hold the service.
    ~Harness() {
        (void)dispatch::testing::runMainUntil([&] { return service.use_count() == 1; });
    }
    void rebuild() {
        service = std::make_shared<FileOpeningService>(FileOpeningService::Collaborators{
            [this] { return signedIn; },
            [this] {
                ++keyReads;
                return secretKey;
            },
            lockers, readiness, dialogs,
            [this](const TrackableEvent& event) { events.push_back(event); },
            [reads = mountTableReads, points = mountPoints] {
                // This callback runs off the main thread, so it captures no harness pointer: it
                // shares the atomic counter and owns a copy of the mount points.
                ++*reads;
                return points;
            },
            home, &log.logger(), &dispatch::globalQueue(dispatch::QoS::UserInitiated)});
    }
    // What a conversion asks once its folders are checked off the main thread.
    void settleConversion() {
        // Both conditions matter: the counter shows that the check has started, and the use count
        // shows that it has let go of the service. The drain afterwards runs what was posted to
        // the main queue. Use this just for requests that get as far as the mount table; for
        // others the counter stays 0 and the expectation fails.
        EXPECT_TRUE(dispatch::testing::runMainUntil(
            [&] { return *mountTableReads > 0 && service.use_count() == 1; }));
        dispatch::testing::drainMainQueue();
    }

    // The completions of one request.
    std::vector<FileOpeningResult> open(const QStringList& urls) {
        std::vector<FileOpeningResult> answers;
        // The completion writes to a local vector by reference, which is sound because handleOpen
        // runs it before returning or not at all.
        service->handleOpen(urls,
                            [&](const FileOpeningResult& result) { answers.push_back(result); });
        return answers;
    }
    // Counts exact matches: an event with another label, a value other than 0 or one of the three
    // optional fields set is left out, so a test expecting 1 also checks the event's content.
    long count(EventCategory category, EventAction action) const {
        return std::count_if(events.begin(), events.end(), [&](const TrackableEvent& event) {
            return event.category == category && event.action == action &&
                   event.label == QLatin1String("convertToLocker") && event.value == 0 &&
                   !event.cm1 && !event.cd2 && !event.cd3;
        });
    }
};

// The answer expected for an accepted sign-in URL. The default state "" also equals the null
// QString that signInAnswer gives without a "state" item, as QString's comparison does not tell
// null from empty.
FileOpeningResult login(const char* token, LoginActionType type, const char* state = "") {
    return FileOpeningServiceFlow{
        Kind::startLogin, {QString::fromUtf8(token), type, QString::fromUtf8(state)}, {}};
}

struct RouteCase {
    const char* name;
    QStringList urls;
    bool signedIn = false;
    bool secretKey = false;
    // None means that the completion must not run at all, which is what ignored, conversion and
    // locker requests expect.
    std::optional<FileOpeningResult> answer;
    // Each appears in exactly one line of the log; `secret` in none.
    std::vector<std::string> loggedOnce = {};
    std::string secret = {};
    QStringList mounted = {};
    int intents = 0;
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

// Runs one row against a fresh harness. Besides the row's own expectations it checks that no row
// raises a question or makes a copier, so rows that reach the folder question belong in the
// Conversion tests.
TEST_P(Routing, AnswersLogsAndOpensAsTheFirstURLSays) {
    const RouteCase& c = GetParam();
    Harness h;
    h.signedIn = c.signedIn;
    h.secretKey = c.secretKey;
    const std::vector<FileOpeningResult> answers = h.open(c.urls);
    if (c.answer) {
        // Stops the test here on a mismatch, because front() on an empty vector is undefined.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers.front() == *c.answer);
    } else {
        EXPECT_TRUE(answers.empty());
    }
    for (const std::string& line : c.loggedOnce) {
        EXPECT_EQ(h.log.count(line), 1u) << line;
    }
    if (!c.secret.empty()) {
        EXPECT_EQ(h.log.count(c.secret), 0u);
    }
    EXPECT_EQ(h.lockers->mountedPaths(), c.mounted);
    EXPECT_EQ(h.count(EventCategory::fileManagement, EventAction::createLockerIntent), c.intents);
    EXPECT_TRUE(h.dialogs->alerts.empty());
    EXPECT_TRUE(h.lockers->copiers.empty());
    // The keychain is read for the Dropbox redirect only.
    EXPECT_EQ(h.keyReads, c.urls.value(0).startsWith("cofferixauth:") ? 1 : 0);
}

const char kRefused[] = "Failed to parse URL in Cofferix.FileOpeningService";
constexpr auto kSignup = LoginActionType::signup;
constexpr auto kLogin = LoginActionType::login;

// The rows fill RouteCase by position: signedIn, secretKey, answer, log lines, secret, mounted
// paths, intents. In DecodedPlusKeptBadEscapeLiteral "%2B" becomes "+", the written "+" stays,
// "%zz" is not hex and "%4" is too short, so both stay; "log%69n" decodes to "login". In
// LockersInOrder the text file, the bare ".locker", the https URL and the sign-in URL drop out,
// leaving two paths, the second without its trailing slash. UnknownHostIgnored shows that a locker
// in second place is not opened once the first URL is ignored.
INSTANTIATE_TEST_SUITE_P(
    FileOpening, Routing,
    ::testing::Values(
        RouteCase{"SignUp",
                  {"cofferix://login?exchange_token=T&action=signup"},
                  false,
                  false,
                  login("T", kSignup)},
        RouteCase{"RefusedWhileSignedIn",
                  {"cofferix://login?exchange_token=T&action=signup"},
                  true,
                  false,
                  FileOpeningServiceError::URLParsingFailed,
                  {kRefused}},
        RouteCase{"NoQuery",
                  {"cofferix://login"},
                  false,
                  false,
                  FileOpeningServiceError::URLParsingFailed,
                  {kRefused}},
        RouteCase{"NoTokenNoCode",
                  {"cofferix://login?action=login"},
                  false,
                  false,
                  FileOpeningServiceError::authorizationFailed,
                  {"Failed auth nil"}},
        RouteCase{"NoTokenWithCode",
                  {"cofferix://login?action=login&code=OneTimeCode"},
                  false,
                  false,
                  FileOpeningServiceError::authorizationFailed,
                  {"Failed auth (key: \"code\", value: <11 characters>)"},
                  "OneTimeCode"},
        RouteCase{"UnknownAction",
                  {"cofferix://login?exchange_token=T&action=register"},
                  false,
                  false,
                  FileOpeningServiceError::loginActionTypeCreationFailed},
        RouteCase{"NoAction",
                  {"cofferix://login?exchange_token=T"},
                  false,
                  false,
                  FileOpeningServiceError::loginActionTypeCreationFailed},
        RouteCase{"LaterTokenWins",
                  {"cofferix://login?exchange_token=A&exchange_token=B&action=login"},
                  false,
                  false,
                  login("B", kLogin)},
        RouteCase{"TokenWithoutValueRemovesIt",
                  {"cofferix://login?exchange_token=A&exchange_token&action=login"},
                  false,
                  false,
                  FileOpeningServiceError::authorizationFailed,
                  {"Failed auth nil"}},
        RouteCase{"EmptyTokenIsAValue",
                  {"cofferix://login?exchange_token=&action=login"},
                  false,
                  false,
                  login("", kLogin)},
        RouteCase{"DecodedPlusKeptBadEscapeLiteral",
                  {"cofferix://login?exchange_token=a%2Bb+c%zz%4&action=log%69n"},
                  false,
                  false,
                  login("a+b+c%zz%4", kLogin)},
        RouteCase{"TheAttemptsStateGoesWithTheToken",
                  {"cofferix://login?exchange_token=T&state=S1&action=login&state=S2"},
                  false,
                  false,
                  login("T", kLogin, "S2")},
        RouteCase{"CapitalLoginIgnored", {"cofferix://Login?exchange_token=T&action=login"}},
        RouteCase{"Acknowledgements",
                  {"cofferix://acknowledgements"},
                  false,
                  false,
                  FileOpeningServiceFlow{Kind::showAcknowledgements, {}, {}}},
        RouteCase{"UnknownHostIgnored", {"cofferix://other?url[0]=/tmp", "file:///x/A.locker"}},
        RouteCase{"NoHostIgnored", {"cofferix:new?url[0]=/tmp"}},
        RouteCase{"NewWithoutQuery",
                  {"cofferix://new"},
                  false,
                  false,
                  std::nullopt,
                  {"Files convertion to locker failed: "}},
        RouteCase{"NewWithoutValuesTracksTheIntent",
                  {"cofferix://new?url[0]&url[1]"},
                  false,
                  false,
                  std::nullopt,
                  {},
                  {},
                  {},
                  1},
        RouteCase{
            "AuthWithKey",
            {"cofferixauth://anything?x=1"},
            false,
            true,
            FileOpeningServiceFlow{Kind::startDropboxTokenFlow, {}, "cofferixauth://anything?x=1"}},
        RouteCase{"AuthWithoutKey", {"cofferixauth://anything/a.locker"}},
        RouteCase{"LockersInOrder",
                  {"file:///x/A.locker", "file:///x/B.txt", "file:///y/C.locker/",
                   "file:///x/.locker", "https://host/D.locker", "cofferix://login"},
                  false,
                  false,
                  std::nullopt,
                  {},
                  {},
                  {"/x/A.locker", "/y/C.locker"}},
        RouteCase{"EmptyList", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileOpening, AQueryOfManyItemsWithBadEscapesIsReadWhole) {
    Harness h;
    // As many as a request may hold.
    const QString within = QStringLiteral("x%zz=%G1&").repeated(7000);
    // The filler is 7000 items of 9 characters, 63000 in all; with 17 in front and 30 behind, the
    // URL has 63047 and stays under the bound of 65536. The token "%T" is no escape and comes
    // through as written.
    const auto answers = h.open({"cofferix://login?" + within + "exchange_token=%T&action=login"});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers.front() == login("%T", kLogin));
    // This goes straight to queryItems, past the service's size bound, to show that the parser
    // copes with 900000 characters. The text ends in "&", so one empty item follows the 100000.
    const QString items = QStringLiteral("x%zz=%G1&").repeated(100000);
    const QList<QueryItem> parsed = queryItems(items);
    ASSERT_EQ(parsed.size(), 100001);
    EXPECT_EQ(parsed.first(), (QueryItem{"x%zz", QStringLiteral("%G1")}));
}

// The type follows from where the locker lies: one inside cloudLockersDirectory() is cloud, one
// elsewhere is local.
TEST(FileOpening, LockerFoldersOpenWithThreeTriesAndTheirType) {
    Harness h;
    h.open({QUrl::fromLocalFile(cloudLockersDirectory() + "/Shared.locker").toString(),
            "file:///x/Local.locker"});
    ASSERT_EQ(h.lockers->mounts.size(), 2u);
    EXPECT_EQ(h.lockers->mounts[0].type, LockerType::cloud);
    EXPECT_EQ(h.lockers->mounts[1].type, LockerType::local);
    EXPECT_EQ(h.lockers->mounts[0].retries, 3);
    // An empty std::function tests false: plainly opening a locker leaves no work for after the
    // mount.
    EXPECT_FALSE(h.lockers->mounts[0].onMounted);
}

// The locker a conversion makes beside its first folder.
struct NameCase {
    const char* name;
    QString folder;
    // A name inside the temporary parent folder, or none when the folder has no last component to
    // name a locker after.
    std::optional<QString> locker;
};

class Naming : public ::testing::TestWithParam<NameCase> {};

// Just "Taken.locker" is created on disk, so the names are worked out for folders that do not
// exist.
TEST_P(Naming, LastComponentWithoutItsLastExtensionMadeSafeAndUnique) {
    QTemporaryDir parent;
    QDir(parent.path()).mkdir(QStringLiteral("Taken.locker"));
    // A name starting with "/" is used as it stands, which the Empty row needs to pass the root
    // itself; the others are placed in the temporary folder.
    const QString folder =
        GetParam().folder.startsWith('/') ? GetParam().folder : parent.filePath(GetParam().folder);
    const std::optional<QUrl> locker = newLockerURL(folder);
    if (!GetParam().locker) {
        EXPECT_FALSE(locker);
        return;
    }
    ASSERT_TRUE(locker);
    EXPECT_EQ(locker->toLocalFile(), parent.filePath(*GetParam().locker));
}

// The four characters ":", "<", ">" and "|" each become "_", so "a:b<c>|d" gives "a_b_c__d".
// "Taken" would give "Taken.locker", which exists, so a number is added. "archive.tar.gz" loses
// ".gz" and keeps ".tar".
INSTANTIATE_TEST_SUITE_P(
    FileOpening, Naming,
    ::testing::Values(NameCase{"Extension", "Photos.2020", "Photos.locker"},
                      NameCase{"ForbiddenCharacters", "a:b<c>|d", "a_b_c__d.locker"},
                      NameCase{"Existing", "Taken", "Taken 1.locker"},
                      NameCase{"TrailingSeparator", "Docs/", "Docs.locker"},
                      NameCase{"LeadingDotIsNoExtension", ".hidden", ".hidden.locker"},
                      NameCase{"OnlyTheLastExtension", "archive.tar.gz", "archive.tar.locker"},
                      NameCase{"Empty", "/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Conversions over real folders.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // The temporary directory may itself be reached through a symbolic link. The canonical
        // path keeps the expected texts equal to resolved paths and leaves "Link" as the one link
        // under test.
        root = QDir(m_root.path()).canonicalPath();
        for (const char* folder :
             {"Photos", "Docs", "home", "Mounted.locker/inside", "Old.locker/encrypted"}) {
            ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(folder)));
        }
        // Points at a folder that could be converted, so a refusal of it is due to the link alone.
        ASSERT_TRUE(QFile::link(path("Photos"), path("Link")));
        h.home = path("home");
        h.mountPoints = {path("Mounted.locker")};
        // The harness was built before these paths existed, and its mount-point callback holds a
        // copy of the list, so the service has to be made again.
        h.rebuild();
    }
    QString path(const QString& name) const { return root + '/' + name; }
    static QString conversionURL(const QStringList& paths) {
        QStringList items;
        for (int i = 0; i < paths.size(); ++i) {
            // The encoded path is inserted last. Put in earlier, a "%20" in it could be taken for
            // a place marker by the next arg().
            items << QStringLiteral("url[%1]=%2")
                         .arg(i)
                         .arg(QString::fromUtf8(QUrl::toPercentEncoding(paths[i], "/")));
        }
        return "cofferix://new?" + items.join('&');
    }

    // Declared before the harness and so removed after it: the harness waits for running checks
    // while the folders are still there.
    QTemporaryDir m_root;
    QString root;
    Harness h;
};

TEST_F(Conversion, AsksWithTheFoldersAndDecliningConvertsNothing) {
    h.open({conversionURL({path("Photos"), path("Docs")})});
    h.settleConversion();
    // The intent is tracked as soon as the conversion is requested, whatever the user answers
    // later.
    EXPECT_EQ(h.count(EventCategory::fileManagement, EventAction::createLockerIntent), 1);
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    const QString listed = h.dialogs->alerts[0].content.subtitle.value_or(QString());
    EXPECT_TRUE(listed.contains(path("Photos")));
    EXPECT_TRUE(listed.contains(path("Docs")));
    // The second button declines and the first agrees.
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::second);
    EXPECT_TRUE(h.lockers->mounts.empty());
    EXPECT_TRUE(h.lockers->copiers.empty());
}

TEST_F(Conversion, AgreeingMountsBesideTheFirstAndCopiesAllOnceMounted) {
    h.open({conversionURL({path("Photos"), path("Docs")})});
    h.settleConversion();
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    ASSERT_EQ(h.lockers->mounts.size(), 1u);
    EXPECT_EQ(h.lockers->mounts[0].path, path("Photos.locker"));
    EXPECT_EQ(h.lockers->mounts[0].type, LockerType::local);
    EXPECT_EQ(h.lockers->mounts[0].retries, 3);
    // The copier is made on agreement but must not start before the locker is mounted, hence zero
    // starts until onMounted is called.
    ASSERT_EQ(h.lockers->copiers.size(), 1u);
    const auto copier = h.lockers->copiers[0];
    EXPECT_EQ(copier->container.toLocalFile(), path("Photos.locker"));
    EXPECT_EQ(copier->items, (QList<QUrl>{QUrl::fromLocalFile(path("Photos")),
                                          QUrl::fromLocalFile(path("Docs"))}));
    EXPECT_EQ(copier->starts, 0);
    h.lockers->mounts[0].onMounted();
    EXPECT_EQ(copier->starts, 1);
    // Only a copy that copied something into a locker of a known type counts as a success.
    copier->completion({}, LockerType::local);
    // The items were copied, but without a locker type there is no category to count them under.
    copier->completion(copier->items, std::nullopt);
    EXPECT_EQ(h.count(EventCategory::fileManagement, EventAction::createLockerSuccess), 0);
    copier->completion(copier->items, LockerType::local);
    EXPECT_EQ(h.count(EventCategory::fileManagement, EventAction::createLockerSuccess), 1);
    // The same copy reported with the cloud type goes to the cloud category, so the category
    // follows the type given at the end of the copy, not the one used for mounting.
    copier->completion(copier->items, LockerType::cloud);
    EXPECT_EQ(h.count(EventCategory::cloudFileManagement, EventAction::createLockerSuccess), 1);
}

TEST_F(Conversion, TakesOnlyRealFoldersAndLogsOneSummaryOfTheOthers) {
    const QStringList refused = {path("Link"),
                                 path("Missing"),
                                 "/",
                                 path("home"),
                                 "relative/Photos",
                                 path("Mounted.locker"),
                                 path("Mounted.locker/inside"),
                                 path("Old.locker/encrypted")};
    // Ten values go in: the eight above, Docs and an empty one. Nine are refused: Mounted.locker
    // and its inner folder, the link, the relative and the empty path, the missing folder, the
    // encrypted folder, and the root and home. That is 2 + 1 + 2 + 1 + 1 + 2, as the summary line
    // says, and after five listed paths 4 more remain.
    h.open({conversionURL(QStringList(refused) << path("Docs") << "")});
    h.settleConversion();
    EXPECT_EQ(h.log.count("Not converting"), 1u);
    // Checked off the main thread.
    EXPECT_EQ(h.log.count("[Error] global-user-initiated > Not converting 9 of 10 folders to a "
                          "locker: 2 a mounted "
                          "locker or inside one, 1 a symbolic link, 2 not an absolute path, 1 not "
                          "an existing folder, 1 the encrypted folder of a locker, 2 the root or "
                          "home folder"),
              1u)
        << h.log.lines().front();
    // The paths are the user's data: the first five on one debug line, no other line.
    EXPECT_EQ(h.log.count("Folders not converted: \"" + path("Link").toStdString() + "\", \"" +
                          path("Missing").toStdString() + "\", \"/\", \"" +
                          path("home").toStdString() + "\", \"relative/Photos\" and 4 more"),
              1u);
    // One refused path stands for the rest: wherever it appears in the log, the line must be a
    // debug line.
    for (const std::string& line : h.log.lines()) {
        if (line.find(path("Missing").toStdString()) != std::string::npos) {
            EXPECT_NE(line.find("[Debug]"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(*h.mountTableReads, 1);
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    // The link's target must not slip in under its real path.
    EXPECT_FALSE(h.dialogs->alerts[0].content.subtitle->contains(path("Photos")));
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    ASSERT_EQ(h.lockers->copiers.size(), 1u);
    EXPECT_EQ(h.lockers->copiers[0]->items, QList<QUrl>{QUrl::fromLocalFile(path("Docs"))});
    // The locker is named after the first folder that passed the checks, Docs, and not after the
    // first one in the request.
    EXPECT_EQ(h.lockers->mountedPaths(), QStringList{path("Docs.locker")});
}

// Any page or process can send a request: one beyond the bounds is refused whole with one line,
// before any of its entries is read: no mount table read, no question, no event.
TEST_F(Conversion, ARequestBeyondTheBoundsIsRefusedWholeBeforeAnyFolderIsLookedAt) {
    const QString folder = path("Photos");
    struct Case {
        const char* name;
        QStringList urls;
        std::string logged;
    };
    // A hundred and one short paths still fit the length bound, so this URL passes
    // openRequestRefusal and is stopped by the separate bound on folders.
    const QStringList hundredAndOne = QVector<QString>(101, folder).toList();
    const Case cases[] = {
        {"HundredThousandURLs", QVector<QString>(100000, conversionURL({folder})).toList(),
         "Refused an open request: 100000 URLs, more than 100"},
        {"HundredThousandFoldersInOneURL",
         {conversionURL(QVector<QString>(100000, folder).toList())},
         "Refused an open request: a URL of "},
        {"TwentyMegabytes",
         {"cofferix://new?url[0]=" + QString(20 * 1024 * 1024, QLatin1Char('a'))},
         "Refused an open request: a URL of 20971542 characters, more than 65536"},
        {"HundredAndOneFolders",
         {conversionURL(hundredAndOne)},
         "Refused an open request: a conversion of 101 folders, more than 100"},
        {"HundredThousandLockerFolders",
         QVector<QString>(100000, QStringLiteral("file:///x/A.locker")).toList(),
         "Refused an open request: 100000 URLs, more than 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case starts the log, the events and the counters from nothing, so
        // exactly one line means one line for this request.
        Harness fresh;
        EXPECT_TRUE(fresh.open(c.urls).empty());
        EXPECT_EQ(fresh.log.count("Refused an open request"), 1u);
        EXPECT_EQ(fresh.log.count(c.logged), 1u);
        EXPECT_EQ(fresh.log.lines().size(), 1u);
        EXPECT_EQ(*fresh.mountTableReads, 0);
        EXPECT_TRUE(fresh.dialogs->alerts.empty());
        EXPECT_TRUE(fresh.events.empty());
        EXPECT_TRUE(fresh.lockers->mounts.empty());
    }
}

// A request at the bounds reads the mount table once, and its question lists ten folders and
// how many more: the alert never outgrows the screen.
TEST_F(Conversion, AHundredFoldersReadTheMountTableOnceAndTheQuestionListsTen) {
    QStringList folders;
    for (int i = 0; i < kMaxConversionFolders; ++i) {
        // Each name has about 160 characters, long enough for a line of the question to become too
        // wide, yet a hundred of them stay below the URL's length bound.
        const QString name = QStringLiteral("Folder %1 ").arg(i) + QString(150, QLatin1Char('x'));
        ASSERT_TRUE(QDir(root).mkpath(name));
        folders << path(name);
    }
    h.open({conversionURL(folders)});
    h.settleConversion();
    EXPECT_EQ(*h.mountTableReads, 1);
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    const QString question = h.dialogs->alerts[0].content.subtitle.value_or(QString());
    const QStringList list = question.split(QLatin1Char('\n'));
    // Of 100 folders ten are listed, so the closing line counts the other 90.
    EXPECT_EQ(list.count(QStringLiteral("\u2026 +90")), 1);
    // A line for a folder has to keep the end of its path: one cut off at the end would not finish
    // in "xxxx" and would be missed here.
    EXPECT_EQ(
        std::count_if(list.begin(), list.end(),
                      [](const QString& line) { return line.endsWith(QLatin1String("xxxx")); }),
        10);
    for (const QString& line : list) {
        EXPECT_LE(line.size(), 200) << line.toStdString();
    }
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    ASSERT_EQ(h.lockers->copiers.size(), 1u);
    // The shortened list concerns the question alone; agreeing still converts the full hundred.
    EXPECT_EQ(h.lockers->copiers[0]->items.size(), kMaxConversionFolders);
}

// When no folder passes the checks the intent still counts, but there is nothing to agree to and
// so no question.
TEST_F(Conversion, NothingLeftAsksNothing) {
    h.open({conversionURL({path("Link"), path("Missing")})});
    h.settleConversion();
    EXPECT_EQ(h.count(EventCategory::fileManagement, EventAction::createLockerIntent), 1);
    EXPECT_TRUE(h.dialogs->alerts.empty());
}

// The question appears even while the user is not ready; the agreement is what waits. The second
// becomeReady() proves that the work was queued once and does not repeat.
TEST_F(Conversion, AskedWhileSignedOutRunsOnceWhenTheUserBecomesReady) {
    h.readiness->ready = false;
    h.open({conversionURL({path("Photos")})});
    h.settleConversion();
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(h.lockers->mounts.empty());
    h.readiness->becomeReady();
    EXPECT_EQ(h.lockers->mountedPaths(), QStringList{path("Photos.locker")});
    h.readiness->becomeReady();
    EXPECT_EQ(h.lockers->mounts.size(), 1u);
}

// The agreement is already waiting when the service goes away. The listener left behind must
// neither keep the service alive nor act without it, so becoming ready mounts nothing.
TEST_F(Conversion, AGoneServiceConvertsNothing) {
    h.readiness->ready = false;
    h.open({conversionURL({path("Photos")})});
    h.settleConversion();
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    h.service.reset();
    h.readiness->becomeReady();
    EXPECT_TRUE(h.lockers->mounts.empty());
}

}  // namespace

namespace {

// Calls the routing function directly, without a service. "%20" comes back as a space because the
// result is a local path and no longer a URL. The sign-in URL, the text file and the https URL are
// skipped without ending the scan, as the order of the input does not matter to the filter.
TEST(FileOpening, OnlyFileURLsOfLockerFoldersAreLockerPackages) {
    const QStringList request{"file:///home/u/Photos.locker", "file:///x/My%20Docs.locker",
                              "cofferix://login?action=login", "file:///home/y/B.txt",
                              "https://example.com/C.locker"};
    EXPECT_EQ(cofferix::lockerPackagePaths(request),
              (QStringList{"/home/u/Photos.locker", "/x/My Docs.locker"}));
}

}  // namespace
