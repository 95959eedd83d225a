// The panel's steps over the real locker list and real mounts: a local locker made where it was
// asked for, and a place where no folder can be made.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/creation/CreateLockerViewModel.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/tests/creation/CreationDoubles.h"
#include "mountwatch/MountInfo.h"
#include "shell/KitBridges.h"
#include "uikit/text/ItemNames.h"

namespace {

using namespace cofferix;
using Outcome = CreateLockerViewModel::Outcome;

// Runs the panel's view model against the real list, with the lockers' creation in the core
// replaced by a double that notes each request in created. Folders, configuration files and mounts
// are real, so the tests look at the disk as well as at the model.
class CreateLockerOverTheList : public lockerstest::LockerListTest {
protected:
    void SetUp() override {
        LockerListTest::SetUp();
        if (scratch.empty()) {
            return;
        }
        home = QString::fromStdString(scratch);
        // Assigned before makeHandler, so that the handler is made with the replaced makeLocker.
        // The double writes through a pointer to created, which is a member and so outlives the
        // test body.
        adjust = [this](UserLockersHandler::Collaborators& list) {
            list.makeLocker =
                creationtest::lockersCreatedInCore(lockerCollaborators, items, &created);
        };
        makeHandler();
        gate->unlock(key);
    }

    // Builds a model for a local locker, opened as if from the menu. The callbacks hold this, so
    // the model must not outlive the fixture; the tests keep it in a local variable.
    std::unique_ptr<CreateLockerViewModel> panel() {
        CreateLockerViewModel::Collaborators c;
        c.home = home;
        c.currentUserId = [] { return std::optional<std::int64_t>(42); };
        c.cloudDirectory = std::make_shared<CloudDirectoryProvider>(home);
        bindToList(c, handler);
        c.track = [this](const TrackableEvent& event) { events.push_back(event); };
        c.hasForbiddenFileNameCharacters = &cofferix::hasForbiddenFileNameCharacters;
        c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
        // Asked for at each check instead of being copied here, so the model sees the root as it
        // is at that time.
        c.mountRoot = [this] { return mountRoot->path(); };
        // The real mount table, in which a volume mounted earlier in the test shows up.
        c.mountTable = &mountwatch::MountInfo::readOwn;
        c.logger = &log.logger();
        auto model = std::make_unique<CreateLockerViewModel>(LockerCreationSource::createFromMenu,
                                                             LockerType::local, std::move(c));
        // Counted instead of flagged, so a second dismissal would be noticed as well.
        QObject::connect(model.get(), &CreateLockerViewModel::dismissRequested,
                         [this] { ++dismissals; });
        return model;
    }

    QString home;
    std::vector<LockerCreateProperties> created;
    int dismissals = 0;
};

TEST_F(CreateLockerOverTheList, ALocalLockerIsMadeOnTheDesktopListedAndMounted) {
    if (scratch.empty()) {
        return;
    }
    const QString desktop = home + QStringLiteral("/Desktop");
    QDir().mkpath(desktop);
    const auto model = panel();
    // The place has to be chosen before the button action, which uses the directory chosen last.
    model->locationSelected(QUrl::fromLocalFile(desktop));
    ASSERT_EQ(model->createButtonAction(QStringLiteral("Holiday")), Outcome::started);
    // The action returns while the creation is still under way. The dismissal is the sign that the
    // locker is listed and mounted.
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return dismissals == 1; }, std::chrono::seconds(30)));

    const LockerPtr locker = handler->currentlyPresentedLocker();
    ASSERT_TRUE(locker);
    EXPECT_EQ(locker->containerURL().toLocalFile(), desktop + QStringLiteral("/Holiday.locker"));
    EXPECT_EQ(listedNames(), std::vector<QString>{QStringLiteral("Holiday.locker")});
    EXPECT_EQ(locker->state(), LockerState::mounted);
    // The id is read back from the configuration inside the folder and must be the one the list's
    // locker carries.
    EXPECT_EQ(ConfigReaderWriter(locker->containerURL()).lockerId(), locker->uuid().toStdString());
    ASSERT_EQ(created.size(), 1u);
    // The core gets the name as typed. The ".locker" extension belongs to the folder alone.
    EXPECT_EQ(created[0].name, QStringLiteral("Holiday"));
    EXPECT_FALSE(created[0].isRemote);
    EXPECT_EQ(logged("New local Locker created, uuid: " + locker->uuid().toStdString()), 1u);
    EXPECT_EQ(events.back().action, EventAction::createLockerSuccess);
    EXPECT_EQ(events.back().label, QStringLiteral("createFromMenu"));

    // A second locker inside the first one's folder is refused.
    model->locationSelected(locker->containerURL());
    EXPECT_EQ(model->createButtonAction(QStringLiteral("Inner")), Outcome::nested);
    // The same locker seen from its other side: first its container folder was chosen, now its
    // mounted volume. Both are places inside a locker.
    model->locationSelected(locker->mountedURL());
    EXPECT_EQ(model->createButtonAction(QStringLiteral("Inner")), Outcome::nested);
    // Still the first locker's request, so neither refusal reached the core.
    EXPECT_EQ(created.size(), 1u);
}

TEST_F(CreateLockerOverTheList, APlaceWhereNoFolderCanBeMadeKeepsThePanelWithCreateOff) {
    if (scratch.empty()) {
        return;
    }
    // A file where the parent folder would be: nothing can be made below it.
    const QString blocked = home + QStringLiteral("/blocked");
    {
        // Opening for writing creates the file, and leaving the scope closes it.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto model = panel();
    model->locationSelected(QUrl::fromLocalFile(blocked));
    // The checks before the start do not catch this place. It fails later, when the folder is to
    // be made, which is why the outcome is still started.
    ASSERT_EQ(model->createButtonAction(QStringLiteral("Nowhere")), Outcome::started);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !alerts->failures.empty(); },
                                                std::chrono::seconds(30)));
    // A dismissal still waiting in the queue would be delivered here and then be seen by the count
    // below.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(dismissals, 0);
    // Create went off at the start and is not turned on again by this failure.
    EXPECT_FALSE(model->isCreateEnabled());
    // The file in the way is neither removed nor replaced by a folder.
    EXPECT_TRUE(QFileInfo(blocked).isFile());
    EXPECT_TRUE(volumesBelowScratch().empty());
}

}  // namespace
