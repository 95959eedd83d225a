// The create-locker panel's checks and steps, without a window: names, places, the new folder and
// identifier, refusals, and what happens once the list has the locker mounted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "api/testing/RecordingDoubles.h"
#include "lockers/creation/CreateLockerViewModel.h"
#include "lockers/runtime/Locker.h"
#include "lockers/tests/creation/CreationDoubles.h"
#include "shell/KitBridges.h"
#include "uikit/text/ItemNames.h"

namespace {

using namespace cofferix;
using Outcome = CreateLockerViewModel::Outcome;
using creationtest::CountingReconciler;
using creationtest::RecordingCloudDirectory;
using creationtest::ScratchHome;

// One request to mount, as the model passed it on. The success callback is kept with it, so a test
// can play the list's part and report the mount whenever it wants, or not at all.
struct MountCall {
    QUrl url;
    // Empty for a path that came from the save dialog.
    std::optional<QString> uuid;
    LockerType type;
    int retryCount;
    CreateLockerViewModel::OnSuccess onSuccess;
};

// Gives the model real folders in a scratch home and doubles for the rest. A creation ends at the
// recorded mount request; nothing is created in a core and nothing is mounted. Tests shape a case
// by changing the members below, which the model's callbacks read.
class CreateLockerViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The doubles and expected paths all start from this folder, so an empty path ends the
        // test here.
        ASSERT_FALSE(home.path().isEmpty());
        cloud = std::make_shared<RecordingCloudDirectory>(home.path());
    }

    // The lambdas read the fixture's members at each call, so a test may change the user, the
    // listed folders or the mounts after the model exists. The cloud directory and the reconciler
    // are handed over as shared pointers at this point, so replacing those members later would
    // have no effect on the model.
    CreateLockerViewModel::Collaborators collaborators() {
        CreateLockerViewModel::Collaborators c;
        c.home = home.path();
        c.currentUserId = [this] { return userId; };
        c.cloudDirectory = cloud;
        c.mountLockerAndMarkItAsPresented =
            [this](const QUrl& url, const std::optional<QString>& uuid, LockerType type, int retry,
                   CreateLockerViewModel::OnSuccess onSuccess) {
                // Records the request and returns without reporting success, so the model stays in
                // its waiting state.
                calls.push_back({url, uuid, type, retry, std::move(onSuccess)});
            };
        c.reconciler = reconciler;
        c.track = [this](const TrackableEvent& event) { events.push_back(event); };
        c.hasForbiddenFileNameCharacters = &cofferix::hasForbiddenFileNameCharacters;
        c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
        c.listedLockerFolders = [this] { return listed; };
        c.mountRoot = [this] { return mountRoot; };
        c.mountTable = [this] { return mounts; };
        // Desktop and Documents are given whether or not they exist on disk; a test decides that
        // by making them. Downloads is empty unless a test sets it.
        c.standardFolder = [this](QStandardPaths::StandardLocation location) {
            switch (location) {
                case QStandardPaths::DesktopLocation:
                    return home.path() + QStringLiteral("/Desktop");
                case QStandardPaths::DocumentsLocation:
                    return home.path() + QStringLiteral("/Documents");
                case QStandardPaths::DownloadLocation:
                    return downloads;
                default:
                    return QString();
            }
        };
        // A fixed identifier lets the tests spell out whole paths and log lines.
        c.newUuid = [] { return QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd"); };
        c.logger = &log.logger();
        return c;
    }

    std::unique_ptr<CreateLockerViewModel> make(LockerType type = LockerType::cloud) {
        return std::make_unique<CreateLockerViewModel>(LockerCreationSource::createFromLeftSidebar,
                                                       type, collaborators());
    }

    // Only builds the path. To have the folder on disk as well, tests use home.make.
    QString at(const QString& relative) const { return home.path() + QLatin1Char('/') + relative; }

    ScratchHome home;
    std::shared_ptr<RecordingCloudDirectory> cloud;
    std::shared_ptr<CountingReconciler> reconciler = std::make_shared<CountingReconciler>();
    // A signed-in user by default; a test resets it to have none.
    std::optional<std::int64_t> userId = 42;
    std::vector<MountCall> calls;
    std::vector<TrackableEvent> events;
    std::vector<QUrl> listed;
    // Without a value there is no mount root to compare a place with.
    std::optional<std::string> mountRoot;
    std::vector<mountwatch::MountEntry> mounts;
    QString downloads;
    apitest::LogCapture log;
    // A locker's collaborators when it is never mounted.
    LockerCollaborators none;
};

// One row of the name table: what is typed, where, what already lies on disk, and what must come
// of it. All paths are relative to the home folder. The listed locker has a default, so rows
// without one can leave it out.
struct NameCase {
    const char* label;
    QString name;
    // The local parent below the home folder; empty: the default "Cofferix".
    QString parent;
    // Folders made before the model exists, so that its checks meet them on disk.
    std::vector<QString> existing;
    Outcome outcome;
    // The folder passed on, below the home folder.
    QString expected;
    // A listed locker's folder below the home folder, if any.
    QString listedLocker = {};
};

// Makes messages show the row's label in place of its raw bytes.
void PrintTo(const NameCase& row, std::ostream* out) {
    *out << row.label;
}

class LockerNames : public CreateLockerViewModelTest,
                    public ::testing::WithParamInterface<NameCase> {};

// Runs one row through the button action of a local locker and checks both ends: the request
// passed on after a start, or an untouched folder and a usable button after a refusal.
TEST_P(LockerNames, EndAsThePanelSays) {
    const NameCase& row = GetParam();
    home.make(QStringLiteral("Cofferix"));
    home.make(QStringLiteral("Desktop"));
    for (const QString& existing : row.existing) {
        home.make(existing);
    }
    if (!row.listedLocker.isEmpty()) {
        listed = {QUrl::fromLocalFile(at(row.listedLocker))};
    }
    const auto model = make(LockerType::local);
    // Without a parent nothing is selected, which tests the model's own default folder.
    if (!row.parent.isEmpty()) {
        model->locationSelected(QUrl::fromLocalFile(at(row.parent)));
    }
    QSignalSpy enabled(model.get(), &CreateLockerViewModel::createEnabledChanged);

    EXPECT_EQ(model->createButtonAction(row.name), row.outcome);

    if (row.outcome == Outcome::started) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].url.toLocalFile(), at(row.expected));
        EXPECT_EQ(calls[0].type, LockerType::local);
        // The number of retries passed along with the request is fixed at three.
        EXPECT_EQ(calls[0].retryCount, 3);
        EXPECT_FALSE(model->isCreateEnabled());
    } else {
        // A refusal must come before anything is handed to the list.
        EXPECT_TRUE(calls.empty());
        // The count below compares the entries of the default folder with the rows' paths inside
        // it. For the nested case the single path Cofferix/Outer.locker/encrypted puts one entry
        // there, Outer.locker, so both sides are one. A folder made in spite of the refusal would
        // raise the left side.
        EXPECT_TRUE(model->isCreateEnabled());
        // Nothing made: the parent holds only what the case put there.
        EXPECT_EQ(QDir(at(QStringLiteral("Cofferix")))
                      .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                      .size(),
                  static_cast<int>(std::count_if(
                      row.existing.begin(), row.existing.end(),
                      [](const QString& e) { return e.startsWith(QStringLiteral("Cofferix/")); })));
    }
}

// Each of these characters takes two bytes in UTF-8, so 250 of them make 500 bytes. The limit that
// counts here is the one in bytes, well before 261 characters are reached.
const QString kLongName = QString(250, QChar(0x00e9));

// The length rows meet at the limit: 248 letters and the 7 of ".locker" make 255 bytes and pass,
// 249 make 256 and fail. The numbering rows show that a typed name is numbered when its folder is
// taken, and that an empty name is numbered by what lies in the default folder even when Desktop
// is chosen. ".locker" alone is refused for its leading stop and is not read as an empty name with
// an extension.
INSTANTIATE_TEST_SUITE_P(
    Table, LockerNames,
    ::testing::Values(
        NameCase{"EmptyIsCofferix", "", "", {}, Outcome::started, "Cofferix/Cofferix.locker"},
        NameCase{"EmptyIsNumberedByTheDefaultFolderWhateverIsChosen",
                 "",
                 "Desktop",
                 {"Cofferix/Cofferix.locker"},
                 Outcome::started,
                 "Desktop/Cofferix 1.locker"},
        NameCase{
            "NameGetsItsExtension", "Report", "", {}, Outcome::started, "Cofferix/Report.locker"},
        NameCase{"TakenNameIsNumbered",
                 "Report",
                 "",
                 {"Cofferix/Report.locker"},
                 Outcome::started,
                 "Cofferix/Report 1.locker"},
        NameCase{
            "ExtensionIsKept", "Report.locker", "", {}, Outcome::started, "Cofferix/Report.locker"},
        NameCase{"Colon", ":", "", {}, Outcome::invalidCharacters, ""},
        NameCase{"Asterisk", "a*b", "", {}, Outcome::invalidCharacters, ""},
        NameCase{"Slash", "a/b", "", {}, Outcome::invalidCharacters, ""},
        NameCase{"LeadingSpace", " x", "", {}, Outcome::invalidLeadingOrTrailing, ""},
        NameCase{"TrailingStop", "x.", "", {}, Outcome::invalidLeadingOrTrailing, ""},
        NameCase{"LeadingStop", ".locker", "", {}, Outcome::invalidLeadingOrTrailing, ""},
        NameCase{"TooLongInBytes", kLongName, "", {}, Outcome::tooLong, ""},
        NameCase{
            "TooLongInCharacters", QString(261, QLatin1Char('a')), "", {}, Outcome::tooLong, ""},
        // With its ".locker" the folder name takes the 255 bytes a file name may.
        NameCase{"LongestThatFits",
                 QString(248, QLatin1Char('a')),
                 "",
                 {},
                 Outcome::started,
                 "Cofferix/" + QString(248, QLatin1Char('a')) + ".locker"},
        NameCase{"OneByteTooLong", QString(249, QLatin1Char('a')), "", {}, Outcome::tooLong, ""},
        NameCase{"InsideAListedLockerFolder",
                 "Inner",
                 "Cofferix/Outer.locker/encrypted",
                 {"Cofferix/Outer.locker/encrypted"},
                 Outcome::nested,
                 "",
                 "Cofferix/Outer.locker"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// Covers places inside a locker that the list of folders does not reveal: a mounted volume, the
// root that volumes are mounted under, and a link leading into one.
TEST_F(CreateLockerViewModelTest, RefusesLockerVolumesAndTheMountRoot) {
    const QString volume = home.make(QStringLiteral("Volumes/.0abc.locker"));
    const QString other = home.make(QStringLiteral("Elsewhere"));
    // The table is made up and both places are ordinary folders, so the model can know of the
    // volume only from these entries and the mount root.
    mounts = {
        {.mountId = 1, .mountPoint = other.toStdString(), .fileSystemType = "ext4"},
        {.mountId = 2, .mountPoint = volume.toStdString(), .fileSystemType = "fuse.lockerfs"}};
    mountRoot = at(QStringLiteral("Volumes")).toStdString();
    const auto model = make(LockerType::local);

    model->locationSelected(QUrl::fromLocalFile(volume));
    EXPECT_EQ(model->createButtonAction(QStringLiteral("In")), Outcome::nested);
    // The root itself is refused too, not just the volumes below it.
    model->locationSelected(QUrl::fromLocalFile(at(QStringLiteral("Volumes"))));
    EXPECT_EQ(model->createButtonAction(QStringLiteral("In")), Outcome::nested);
    // Through a link the place is the same.
    ASSERT_TRUE(QFile::link(volume, at(QStringLiteral("link"))));
    EXPECT_EQ(model->performLockerCreation(QUrl::fromLocalFile(at(QStringLiteral("link/In"))),
                                           std::nullopt),
              Outcome::nested);
    EXPECT_TRUE(calls.empty());

    // The model asks for both again at the next check, so the same model now works without a mount
    // root and without mounts.
    mountRoot.reset();
    mounts.clear();
    model->locationSelected(QUrl::fromLocalFile(other));
    // Shows that the refusals above came from the places and not from the name or the model's
    // state.
    EXPECT_EQ(model->createButtonAction(QStringLiteral("In")), Outcome::started);
}

// Follows a cloud creation up to the request. The same identifier must turn up in the folder's
// path, in the request and in the log line, since they all speak of one locker.
TEST_F(CreateLockerViewModelTest, CloudLockerGoesToTheUsersCloudFolderWithItsNewIdentifier) {
    const auto model = make();
    ASSERT_EQ(model->createButtonAction(QStringLiteral("Taxes")), Outcome::started);

    ASSERT_EQ(calls.size(), 1u);
    const QString uuid = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd");
    EXPECT_EQ(calls[0].url.toLocalFile(),
              at(QStringLiteral("Cofferix/.cloud/42/") + uuid + QStringLiteral("/Taxes.locker")));
    EXPECT_EQ(calls[0].uuid, uuid);
    EXPECT_EQ(calls[0].type, LockerType::cloud);
    // Asked once, with the numeric id turned into text.
    EXPECT_EQ(cloud->asked, std::vector<QString>{QStringLiteral("42")});
    // The user's folder is on disk by the time the request is passed on.
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("Cofferix/.cloud/42"))).isDir());
    EXPECT_EQ(log.count("Trying to create locker, type - cloud, uuid: " + uuid.toStdString()), 1u);
    // Only the intent is tracked so far. The success event waits for the callback, which this test
    // does not call.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].category, EventCategory::cloudFileManagement);
    EXPECT_EQ(events[0].action, EventAction::createLockerIntent);
    EXPECT_EQ(events[0].label, QStringLiteral("createFromLeftSidebar"));
}

// Being signed out is not an error to the panel: it raises no event and asks for no cloud folder,
// and Create stays on, so the user can try again after signing in.
TEST_F(CreateLockerViewModelTest, WithoutASignedInUserCreateDoesNothing) {
    userId.reset();
    const auto model = make();
    EXPECT_EQ(model->createButtonAction(QStringLiteral("Taxes")), Outcome::ignored);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(cloud->asked.empty());
    EXPECT_TRUE(model->isCreateEnabled());
}

// The dialog returns a full path, whose last part is taken as the name and goes through the same
// checks as a typed one: ".hidden" fails for its leading stop, "a|b" for its character.
TEST_F(CreateLockerViewModelTest, SaveDialogPathIsCheckedAndPassedOnWithoutIdentifier) {
    const QString folder = home.make(QStringLiteral("Elsewhere"));
    const auto model = make(LockerType::local);

    EXPECT_EQ(model->otherLocationChosen(folder + QStringLiteral("/.hidden")),
              Outcome::invalidLeadingOrTrailing);
    EXPECT_EQ(model->otherLocationChosen(folder + QStringLiteral("/a|b")),
              Outcome::invalidCharacters);
    EXPECT_TRUE(calls.empty());

    EXPECT_EQ(model->otherLocationChosen(folder + QStringLiteral("/Notes")), Outcome::started);
    ASSERT_EQ(calls.size(), 1u);
    // The extension is added to the dialog's path as it is to a typed name.
    EXPECT_EQ(calls[0].url.toLocalFile(), folder + QStringLiteral("/Notes.locker"));
    EXPECT_FALSE(calls[0].uuid.has_value());
    // Unlike the button action, this way of starting leaves Create on.
    EXPECT_TRUE(model->isCreateEnabled());
    EXPECT_EQ(log.count("Trying to create locker, type - local"), 1u);
}

// An empty path is what a cancelled dialog gives. It must undo the choice of place, not merely be
// ignored.
TEST_F(CreateLockerViewModelTest, CancelledSaveDialogReturnsToTheDefaultFolder) {
    const auto model = make(LockerType::local);
    // Another folder is chosen first, since the return to the default could not be seen otherwise.
    model->locationSelected(QUrl::fromLocalFile(home.make(QStringLiteral("Desktop"))));
    // Attached after the selection above, so it counts only the rebuild that the cancelled dialog
    // causes.
    QSignalSpy rebuilt(model.get(), &CreateLockerViewModel::locationMenuChanged);
    EXPECT_EQ(model->otherLocationChosen(QString()), Outcome::ignored);
    EXPECT_EQ(model->localLockerDirectoryUrl().toLocalFile(), at(QStringLiteral("Cofferix")));
    EXPECT_EQ(rebuilt.count(), 1);
    // The dialog needs a name to offer: the default one when the field is empty, otherwise the
    // typed text.
    EXPECT_EQ(CreateLockerViewModel::saveDialogName(QString()), QStringLiteral("Cofferix"));
    EXPECT_EQ(CreateLockerViewModel::saveDialogName(QStringLiteral("Mine")),
              QStringLiteral("Mine"));
}

// Of the three standard folders only Desktop stays. Documents does not exist, and Downloads points
// at the home folder itself, as it can on a system without a separate one.
TEST_F(CreateLockerViewModelTest, LocationMenuLeavesOutMissingFoldersAndTheHomeFolder) {
    home.make(QStringLiteral("Desktop"));
    downloads = home.path();  // no folder of its own
    const auto model = make(LockerType::local);
    using Kind = CreateLockerViewModel::LocationEntry::Kind;
    // Kind and title are compared together and in order, so a doubled or misplaced separator fails
    // the test as well. The last entry's title is compared as its key, not as translated text.
    std::vector<std::pair<Kind, QString>> menu;
    for (const auto& entry : model->locationMenu()) {
        menu.emplace_back(entry.kind, entry.title);
    }
    EXPECT_EQ(menu, (std::vector<std::pair<Kind, QString>>{
                        {Kind::folder, QStringLiteral("Cofferix")},
                        {Kind::separator, QString()},
                        {Kind::folder, QStringLiteral("Desktop")},
                        {Kind::separator, QString()},
                        {Kind::otherLocation,
                         QStringLiteral("panel_create_new_locker_create_other_location")}}));
    EXPECT_TRUE(model->locationMenu().front().withImage);
}

// Plays the list's part by calling the stored callback, and checks what the model does once a
// cloud locker is mounted: reconcile, log, track the success and ask to be dismissed.
TEST_F(CreateLockerViewModelTest, MountedCloudLockerReconcilesReportsAndDismisses) {
    const auto model = make();
    ASSERT_EQ(model->createButtonAction(QStringLiteral("Taxes")), Outcome::started);
    ASSERT_EQ(calls.size(), 1u);
    // Built from the recorded folder and identifier, so it stands for the locker the list would
    // have made. It is never mounted, and empty collaborators are enough.
    const auto locker = Locker::create(calls[0].url, calls[0].uuid, LockerType::cloud, none);
    // Attached before the callback, because the signal comes while the callback runs.
    QSignalSpy dismissed(model.get(), &CreateLockerViewModel::dismissRequested);

    calls[0].onSuccess(*locker);

    EXPECT_EQ(reconciler->reconciles, 1);
    EXPECT_EQ(log.count("Reconcile completed - after new locker creation, uuid: " +
                        calls[0].uuid->toStdString()),
              1u);
    // The intent from the button comes first, then the success, both with the label of the place
    // the panel was opened from.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].action, EventAction::createLockerSuccess);
    EXPECT_EQ(events[1].category, EventCategory::cloudFileManagement);
    EXPECT_EQ(events[1].label, QStringLiteral("createFromLeftSidebar"));
    EXPECT_EQ(dismissed.count(), 1);
}

// Checks two things with one locker: what a mounted local locker leads to, and that a callback
// arriving after the model is gone changes nothing.
TEST_F(CreateLockerViewModelTest, MountedLocalLockerIsLoggedAndAGonePanelIsLeftAlone) {
    auto model = make(LockerType::local);
    ASSERT_EQ(model->createButtonAction(QStringLiteral("Here")), Outcome::started);
    const auto locker = Locker::create(calls[0].url, calls[0].uuid, LockerType::local, none);
    calls[0].onSuccess(*locker);
    EXPECT_EQ(log.count("New local Locker created, uuid: " + locker->uuid().toStdString()), 1u);
    // Reconciling belongs to cloud lockers; a local one does without it and is tracked under its
    // own category.
    EXPECT_EQ(reconciler->reconciles, 0);
    EXPECT_EQ(events.back().category, EventCategory::fileManagement);

    // A second request from the same model, so that a callback not yet used is at hand when the
    // model goes.
    ASSERT_EQ(model->otherLocationChosen(at(QStringLiteral("Cofferix/Later"))), Outcome::started);
    // Destroys the model while its callback lives on in calls, as happens when a panel is closed
    // before the mount ends.
    model.reset();
    const std::size_t before = events.size();
    // The callback has to notice that its model is gone. If it went on regardless, it would touch
    // a destroyed object; here an unchanged number of events shows that it stopped.
    calls.back().onSuccess(*locker);
    EXPECT_EQ(events.size(), before);
}

}  // namespace
