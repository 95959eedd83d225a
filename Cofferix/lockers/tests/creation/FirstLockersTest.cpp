// A new user's first lockers over the real locker list, real mounts and the real welcome files;
// the core's creation is the item appearing in the cache, as after the real core's call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/creation/FreshUserLockersCreateService.h"
#include "lockers/creation/WelcomeFiles.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/tests/creation/CreationDoubles.h"
#include "storage/settings/DefaultsKey.h"

namespace {

using namespace cofferix;
using lockerstest::LockerListTest;

// Runs FreshUserLockersCreateService against a real list below `scratch`. `service`, `created` and
// `events` outlive a restart while `handler` is replaced, so their totals cover every start within
// one test.
class FirstLockers : public LockerListTest {
protected:
    void SetUp() override {
        LockerListTest::SetUp();
        // Returning here doesn't stop the test body, so each test repeats this check before it
        // touches `service`, which is still null.
        if (scratch.empty()) {
            return;
        }
        home = QString::fromStdString(scratch);
        FreshUserLockersCreateService::Collaborators c;
        c.home = home;
        // The same user as `userId` below, so the service and the list work in one cloud folder,
        // `.cloud/7`.
        c.currentUserId = [] { return std::optional<std::int64_t>(7); };
        c.cloudDirectory = std::make_shared<CloudDirectoryProvider>(home);
        c.privateKeyValidatorService = gate;
        c.resource = &welcomeFileResource;
        c.track = [this](const TrackableEvent& event) { events.push_back(event); };
        c.logger = &log.logger();
        service = std::make_shared<FreshUserLockersCreateService>(
            FreshUserLockersCreateService::welcomeFiles(), std::move(c));
        // The list and the service get the same factory: whichever of them makes a locker, its
        // creation lands in `created` and its item in `items`.
        adjust = [this](UserLockersHandler::Collaborators& list) {
            list.makeLocker = creationtest::lockersCreatedInCore(
                lockerCollaborators, items, &created, [this](const LockerCreateProperties& p) {
                    // Only the local creation can fail; the remote one goes through. The flag is
                    // read at each call, so a test may set it any time before the creation.
                    return !p.isRemote && failLocalCreation;
                });
            makeLocker = list.makeLocker;
            list.firstLockers = service;
        };
        settings->set(defaultsKeys::showOnboarding, true);
        // The user whose cloud folder the list reads.
        userId = QStringLiteral("7");
    }

    // The order matters: `makeLocker` is filled in by `adjust` while the list is built, so attach
    // follows makeHandler, and the key is unlocked before the reload that looks for lockers.
    void start() {
        makeHandler();
        service->attach(handler, makeLocker);
        gate->unlock(key);
        reload();
    }

    // The next start of the program: the lockers unmounted, a new list over the same settings,
    // account and folders, unlocked.
    void restart() { restartWith({}); }
    // `meanwhile` runs between the two starts.
    void restartWith(const std::function<void()>& meanwhile) {
        for (const LockerPtr& locker : handler->userLockers()) {
            locker->unmount(true);
        }
        // The unmounts finish through the main loop, so the old list is kept until every locker
        // reports unmounted. Only then may `meanwhile` touch the folders.
        ASSERT_TRUE(dispatch::testing::runMainUntil(
            [&] {
                return std::ranges::all_of(handler->userLockers(), [](const LockerPtr& locker) {
                    return locker->state() == LockerState::unmounted;
                });
            },
            std::chrono::seconds(15)));
        handler.reset();
        // Runs what the old list left on the main queue before the next one is built.
        dispatch::testing::drainMainQueue();
        if (meanwhile) {
            meanwhile();
        }
        start();
    }
    // The list after an unlock: what the account's items add, and the first locker mounted.
    void settle() {
        dispatch::testing::drainMainQueue();
        // A fatal assertion leaves only this helper, not the test that called it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(handler->currentlyPresentedLocker());
        ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
        dispatch::testing::drainMainQueue();
    }
    // Sorted, so that comparisons don't depend on the order in which the lockers were listed.
    std::vector<QString> folderNames() const {
        std::vector<QString> names = listedNames();
        std::ranges::sort(names);
        return names;
    }

    // Counts over the whole test; `events` is not cleared by a restart.
    std::size_t successEvents() const {
        return std::count_if(events.begin(), events.end(), [](const TrackableEvent& event) {
            return event.action == EventAction::createLockerSuccess;
        });
    }

    // Looks a locker up by its folder name, such as "Intro.locker"; null when the list has none.
    LockerPtr listed(const QString& name) const {
        for (const LockerPtr& locker : handler->userLockers()) {
            if (locker->containerURL().fileName() == name) {
                return locker;
            }
        }
        return nullptr;
    }

    // Gives an empty array when the file can't be opened, so callers also check the content, not
    // just that two reads are equal.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString home;
    std::shared_ptr<FreshUserLockersCreateService> service;
    UserLockersHandler::MakeLocker makeLocker;
    std::vector<LockerCreateProperties> created;
    bool failLocalCreation = false;
};

TEST_F(FirstLockers, PersonalInTheCloudFolderAndIntroWithTheWelcomeFiles) {
    if (scratch.empty()) {
        return;
    }
    start();
    // The success event is the signal that the flow is through; the checks below rely on both
    // lockers being listed by then.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return successEvents() == 1; },
                                                std::chrono::seconds(30)));

    const LockerPtr intro = listed(QStringLiteral("Intro.locker"));
    const LockerPtr personal = listed(QStringLiteral("Personal.locker"));
    ASSERT_TRUE(intro && personal);
    EXPECT_EQ(intro->containerURL().toLocalFile(), home + QStringLiteral("/Cofferix/Intro.locker"));
    // The cloud locker sits one level deeper than the local one, in a folder named by its uuid:
    // `.cloud/7/<uuid>/Personal.locker`.
    EXPECT_EQ(personal->containerURL().toLocalFile(), home + QStringLiteral("/Cofferix/.cloud/7/") +
                                                          personal->uuid() +
                                                          QStringLiteral("/Personal.locker"));
    EXPECT_EQ(personal->type(), LockerType::cloud);
    ASSERT_EQ(created.size(), 2u);
    // One of the two is remote, which leaves the other as the local one.
    EXPECT_EQ(std::count_if(created.begin(), created.end(),
                            [](const LockerCreateProperties& p) { return p.isRemote; }),
              1);
    EXPECT_EQ(events.back().category, EventCategory::cloudFileManagement);
    EXPECT_EQ(events.back().label, QStringLiteral("createFromOnboarding"));

    // Both were presented and mounted; Intro, the last one, is mounted now.
    EXPECT_EQ(handler->currentlyPresentedLocker(), intro);
    // The mounted path is read next, so the volume has to be there first.
    ASSERT_TRUE(waitFor(intro, LockerState::mounted));
    const QByteArray guide = read(intro->mountedPath() + QStringLiteral("/Guide.pdf"));
    const QByteArray welcome = read(intro->mountedPath() + QStringLiteral("/Welcome.mp4"));
    // Rules out that the comparison below holds merely because both reads came back empty.
    EXPECT_TRUE(guide.startsWith("%PDF-"));
    EXPECT_EQ(guide, read(QStringLiteral(":/welcome/Guide.pdf")));
    EXPECT_EQ(welcome, read(QStringLiteral(":/welcome/Welcome.mp4")));
    EXPECT_LT(welcome.size(), 1 << 20);
    // An MP4 file starts with a four-byte box size followed by the box type, so "ftyp" is at
    // offset 4.
    EXPECT_EQ(welcome.mid(4, 4), QByteArray("ftyp"));

    dispatch::testing::drainMainQueue();
    EXPECT_EQ(successEvents(), 1u);
}

// The onboarding flag stays set until the tour ends: the account, not the list of this run,
// tells that its first lockers exist.
TEST_F(FirstLockers, AreMadeOnceForTheAccountNotAgainAfterALockOrARestart) {
    if (scratch.empty()) {
        return;
    }
    start();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return successEvents() == 1; },
                                                std::chrono::seconds(30)));
    ASSERT_NO_FATAL_FAILURE(settle());
    const std::vector<QString> first{"Intro.locker", "Personal.locker"};
    ASSERT_EQ(folderNames(), first);

    // A lock and an unlock.
    gate->lock();
    // The same handler goes on after the lock; only its lockers are dropped, and the reload has to
    // find them again without creating any.
    handler->forgetLockers(true);
    gate->unlock(key);
    reload();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(folderNames(), first);

    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(folderNames(), first);

    // A start whose stored locations are gone still has the account's cloud locker.
    settings->set(defaultsKeys::recentLockers, {});
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(settle());
    // Intro was known by its stored location alone, so it drops out although its folder is still
    // on disk. Personal is found by listing the user's cloud folder.
    EXPECT_EQ(folderNames(), std::vector<QString>{"Personal.locker"});

    // Nothing of the account on this machine any more: its lockers are still its own.
    const LockerPtr personal = handler->userLockers().front();
    ASSERT_NO_FATAL_FAILURE(restartWith([&] {
        // Cleared between the two starts, so that nothing the previous run stored brings a locker
        // back.
        settings->set(defaultsKeys::recentLockers, {});
        ASSERT_TRUE(QDir(personal->containerURL().toLocalFile()).removeRecursively());
    }));
    // settle() would fail here, since it demands a presented locker and none is expected.
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(handler->userLockers().empty());

    // Still the first two creations and the one event, after four starts and one relock.
    EXPECT_EQ(created.size(), 2u);
    EXPECT_EQ(successEvents(), 1u);
    // Intro.locker still occupies its name on disk, so a second creation would have shown up as
    // "Intro 1.locker".
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Cofferix/Intro 1.locker")));
    // Only the locker inside the uuid folder was removed, so that folder still counts as one. A
    // second Personal would have added another.
    EXPECT_EQ(QDir(home + QStringLiteral("/Cofferix/.cloud/7"))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                  .size(),
              1);
}

TEST_F(FirstLockers, AnExistingIntroLockerGivesTheNextNumber) {
    if (scratch.empty()) {
        return;
    }
    // An empty folder is enough to take the name. It isn't a listed locker, so "Intro.locker" must
    // not appear in the list below.
    QDir().mkpath(home + QStringLiteral("/Cofferix/Intro.locker"));
    start();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return successEvents() == 1; },
                                                std::chrono::seconds(30)));
    EXPECT_TRUE(listed(QStringLiteral("Intro 1.locker")));
    EXPECT_FALSE(listed(QStringLiteral("Intro.locker")));
}

TEST_F(FirstLockers, WithoutOnboardingNothingIsCreated) {
    if (scratch.empty()) {
        return;
    }
    // Overrides the value from SetUp and has to precede the reload.
    settings->set(defaultsKeys::showOnboarding, false);
    bool emptyCalled = false;
    // The steps of start() are spelled out because the empty-list callback must be set before the
    // reload that triggers it.
    makeHandler();
    service->attach(handler, makeLocker);
    handler->setOnEmptyLockersListAfterReload([&] { emptyCalled = true; });
    gate->unlock(key);
    reload();
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(emptyCalled);
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(handler->userLockers().empty());
    // Only the user's cloud folder, which the listing of its lockers makes, empty.
    const auto entries = [](const QString& path) {
        // Without QDir::Hidden the listing would leave out `.cloud`, whose leading dot makes it
        // hidden.
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(entries(home + QStringLiteral("/Cofferix")), QStringList{".cloud"});
    const QStringList users = entries(home + QStringLiteral("/Cofferix/.cloud"));
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(entries(home + QStringLiteral("/Cofferix/.cloud/") + users.front()).isEmpty());
}

TEST_F(FirstLockers, AFailedIntroMountEndsTheFlowWithTheLoggedLine) {
    if (scratch.empty()) {
        return;
    }
    failLocalCreation = true;
    start();
    // No success event comes in this case, so the logged line is what marks the end of the flow.
    // It is matched by its fixed beginning, whatever error text follows.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] {
            for (const std::string& line : log.lines()) {
                if (line.find("Failed to create personal locker URL with error: ") !=
                    std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(successEvents(), 0u);
}

TEST(WelcomeFiles, GuideThenWelcomeFromTheResources) {
    const auto files = FreshUserLockersCreateService::welcomeFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(welcomeFileResource(files[0]), QStringLiteral(":/welcome/Guide.pdf"));
    EXPECT_EQ(welcomeFileResource(files[1]), QStringLiteral(":/welcome/Welcome.mp4"));
    // An unknown name yields no resource path instead of one that can't be opened.
    EXPECT_FALSE(welcomeFileResource(
        {QStringLiteral("Missing"), FreshUserLockersCreateService::File::FileType::pdf}));
}

}  // namespace
