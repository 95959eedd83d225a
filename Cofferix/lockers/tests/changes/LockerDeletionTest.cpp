/*
 * Checks the typed confirmation, the texts and the deletion of a mounted local locker through its
 * view model. The first two need only a folder and a model without collaborators. For the deletion
 * itself, the fixture wires the model to the list's handler, items in memory, a removal that notes
 * the mount state and a counter in place of the core's deletion. A success passes through
 * unmounting, removal of the folder and the list update, while a missing item ends in an alert
 * before the volume or the folder is touched.
 */
#include <QDir>
#include <QFileInfo>

#include "common/CommonError.h"
#include "core/testing/BackgroundItemRemoval.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/changes/LockerDeletionFlow.h"
#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/tests/changes/ChangesHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using cofferix::CommonError;
using cofferix::LockerDeletionViewModel;
using cofferix::LockerState;
using cofferix::LockerType;

// One row of the table: the folder's name on disk with its suffix, the typed text, and whether
// that text confirms the deletion.
struct ConfirmationCase {
    const char* name;
    const char* folder;
    const char* typed;
    bool enabled;
};

class LockerDeletionConfirmation : public testing::TestWithParam<ConfirmationCase> {};

// The typed text has to begin with the first three characters of the name, or with the whole name
// if it is shorter. For "Taxes" that is "tax", so "taxi" confirms and "tox" does not; for "Ab" a
// lone "a" is too little.
TEST_P(LockerDeletionConfirmation, TheFirstThreeCharactersDecideRegardlessOfCase) {
    QTemporaryDir scratch;
    const QUrl folder =
        QUrl::fromLocalFile(scratch.path() + u'/' + QString::fromUtf8(GetParam().folder));
    ASSERT_TRUE(QDir().mkpath(folder.toLocalFile()));
    const auto locker = cofferix::Locker::create(folder, kUuidA, LockerType::local,
                                                 cofferix::LockerCollaborators{});
    const auto model = std::make_shared<LockerDeletionViewModel>(
        LockerDeletionViewModel::Collaborators{}, locker, false);
    EXPECT_EQ(model->isConfirmed(QString::fromUtf8(GetParam().typed)), GetParam().enabled);
}

// The last two rows cover a folder called just ".locker". Its name is empty, so there is nothing
// to match and both an empty and a non-empty text confirm.
INSTANTIATE_TEST_SUITE_P(
    Table, LockerDeletionConfirmation,
    testing::Values(ConfirmationCase{"TaxesTax", "Taxes.locker", "tax", true},
                    ConfirmationCase{"TaxesTAX", "Taxes.locker", "TAX", true},
                    ConfirmationCase{"TaxesTaxes", "Taxes.locker", "taxes", true},
                    ConfirmationCase{"TaxesTaxi", "Taxes.locker", "taxi", true},
                    ConfirmationCase{"TaxesTa", "Taxes.locker", "ta", false},
                    ConfirmationCase{"TaxesNothing", "Taxes.locker", "", false},
                    ConfirmationCase{"TaxesTox", "Taxes.locker", "tox", false},
                    ConfirmationCase{"AbAb", "Ab.locker", "ab", true},
                    ConfirmationCase{"AbA", "Ab.locker", "a", false},
                    ConfirmationCase{"EmptyNothing", ".locker", "", true},
                    ConfirmationCase{"EmptyX", ".locker", "x", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockerDeletionTexts, ASharedLockerHasTheSharedTitle) {
    QTemporaryDir scratch;
    const QUrl folder = QUrl::fromLocalFile(scratch.path() + QStringLiteral("/Taxes.locker"));
    ASSERT_TRUE(QDir().mkpath(folder.toLocalFile()));
    const auto locker = cofferix::Locker::create(folder, kUuidA, LockerType::local,
                                                 cofferix::LockerCollaborators{});
    // Both models use the same locker, so the title can differ only through the shared flag.
    const auto shared = std::make_shared<LockerDeletionViewModel>(
        LockerDeletionViewModel::Collaborators{}, locker, true);
    const auto own = std::make_shared<LockerDeletionViewModel>(
        LockerDeletionViewModel::Collaborators{}, locker, false);
    EXPECT_EQ(shared->titleKey(), QStringLiteral("locker_deletion_screen_shared_title"));
    EXPECT_EQ(own->titleKey(), QStringLiteral("locker_deletion_screen_title"));
    EXPECT_EQ(own->lockerName(), QStringLiteral("Taxes"));
}

// The real background removal, noting whether the locker's volume was still there when it ran.
class WatchedRemoval final : public cofferix::ItemRemovalPort {
public:
    // The mount state is sampled before the call is passed on, because the real removal works in
    // the background and the state could have changed by the time it ends.
    void removeItemsInBackground(QStringList paths,
                                 std::function<void(std::optional<QString>)> completion) override {
        ++calls;
        mountedAtRemoval = isMounted();
        m_real.removeItemsInBackground(std::move(paths), std::move(completion));
    }
    // Has to be set before the first removal, since calling an empty std::function throws.
    std::function<bool()> isMounted;
    int calls = 0;
    // Starts as true, so a check for false passes only if a removal has really run and found the
    // volume gone.
    bool mountedAtRemoval = true;

private:
    cofferix::BackgroundItemRemoval m_real;
};

// A presented, mounted local locker "Taxes.locker" and its deletion's view model.
class LockerDeletion : public LockerChangesTest {
protected:
    void SetUp() override {
        LockerChangesTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without a
        // scratch folder there is nothing to present, so this one has to stop by itself.
        if (scratch.empty()) {
            return;
        }
        presentTaxes();
        ASSERT_TRUE(locker);
        // Counts as mounted while either sign remains: a state other than unmounted, or a volume
        // still found below the scratch folder. The state alone could run ahead of the file
        // system.
        removal->isMounted = [this] {
            return locker->state() != LockerState::unmounted || !volumesBelowScratch().empty();
        };
        model = std::make_shared<LockerDeletionViewModel>(
            LockerDeletionViewModel::Collaborators{
                nullptr, items, removal,
                [this](const QString&, const QUrl&) {
                    ++coreDeletes;
                    return rx::Observable<rx::Unit>::just(rx::Unit());
                },
                [this](const CommonError& error) { alerts.push_back(error); }, &log.logger()},
            locker, false);
        // Ties the model to the list: once the locker is deleted, this callback takes it off the
        // handler's list and reports the event.
        model->onDelete = cofferix::removeDeletedLockerFromList(
            handler, [this](const cofferix::TrackableEvent& event) { events.push_back(event); });
        // Drops whatever was tracked during the setup, so that the tests count only the deletion's
        // own events.
        events.clear();
    }

    std::shared_ptr<WatchedRemoval> removal = std::make_shared<WatchedRemoval>();
    std::shared_ptr<LockerDeletionViewModel> model;
    std::vector<CommonError> alerts;
    int coreDeletes = 0;
};

TEST_F(LockerDeletion, ALocalLockerIsUnmountedThenItsFolderGoesAndTheCoreIsNeverAsked) {
    std::optional<std::optional<CommonError>> result;
    model->deleteLocker([&](const std::optional<CommonError>& error) { result = error; });
    // Waits for the callback to come, whether with an error or without; the line after it demands
    // the empty error.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(removal->calls, 1);
    EXPECT_FALSE(removal->mountedAtRemoval);
    EXPECT_FALSE(QFileInfo::exists(folder.toLocalFile()));
    // A local locker has no counterpart for the core to delete, so the counting closure must stay
    // untouched.
    EXPECT_EQ(coreDeletes, 0);
    EXPECT_TRUE(handler->userLockers().empty());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().action, cofferix::EventAction::deleteLockerSuccess);
    EXPECT_EQ(events.front().category, cofferix::EventCategory::fileManagement);
    EXPECT_EQ(logged("Deleted locker, type - local locally, uuid: " + kUuidA.toStdString()), 1u);
}

TEST_F(LockerDeletion, AMissingItemShowsTheAlertAndKeepsTheFolder) {
    // The folder and the volume stay as they are; only the item the model looks up is taken away.
    items->m_items.clear();
    bool completed = false;
    model->deleteLocker([&](const std::optional<CommonError>&) { completed = true; });
    // No callback is expected that could be waited for, so the queued work is run to its end
    // before the checks.
    dispatch::testing::drainMainQueue();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().kind(), CommonError::Case::itemNotFound);
    // The error goes to the alert closure alone, and a caller waiting for the completion hears
    // nothing.
    EXPECT_FALSE(completed);
    EXPECT_EQ(removal->calls, 0);
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile() + QStringLiteral("/encrypted")));
    // Still mounted, as the item is looked up before the unmount begins.
    EXPECT_EQ(locker->state(), LockerState::mounted);
}

}  // namespace
}  // namespace lockerstest
