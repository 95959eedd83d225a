/*
 * Builds the list pane on a handler with two lockers, works it by mouse clicks and direct calls,
 * and reads the result back through the model's roles. The pane takes its outward actions as
 * callbacks in a fixed order: lock, open folder, new locker, rename, delete. The tests record what
 * reaches them and also leave some empty, because a missing callback takes away the button or menu
 * entry it would serve.
 */
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "dispatch/testing/MainLoop.h"
#include "lockers/screens/LockerListModel.h"
#include "lockers/screens/LockerListPane.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "storage/settings/DefaultsKey.h"
#include "uikit/strings/Localization.h"

namespace lockerstest {
namespace {

using cofferix::LockerListModel;
using cofferix::LockerListPane;
using cofferix::LockerState;

class LockerListPaneEndToEnd : public TwoLockersTest {};

TEST_F(LockerListPaneEndToEnd, ListsTheLockersPresentsTheClickedOneAndOpensItsFolder) {
    unlockWithAPresented();

    int locks = 0;
    std::vector<QString> opened;
    LockerListPane pane(handler, {[&] { ++locks; }, [&](const QString& point, const QString& name) {
                                      opened.push_back(name + " at " + point);
                                  }});
    pane.resize(240, 400);
    // The list has to be sized and shown before the click below, which takes the row's position
    // from the laid-out view.
    pane.show();
    const LockerListModel& model = pane.model();
    ASSERT_EQ(model.rowCount(), 2);
    // The row shows the folder's name without its extension, so "a.locker" reads "a".
    EXPECT_EQ(model.index(0).data(LockerListModel::NameRole).toString(), "a");
    EXPECT_EQ(model.index(1).data(LockerListModel::NameRole).toString(), "b");
    EXPECT_TRUE(model.index(0).data(LockerListModel::IsPresentedRole).toBool());
    EXPECT_TRUE(model.index(0).data(LockerListModel::IsMountedRole).toBool());
    EXPECT_FALSE(model.index(1).data(LockerListModel::IsMountedRole).toBool());

    // A click on the second row mounts it and unmounts the first.
    QListView& list = pane.list();
    // visualRect answers in the viewport's coordinates, so the click must go to the viewport and
    // not to the list widget.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(model.index(1)).center());
    ASSERT_TRUE(waitFor(lockerB, LockerState::mounted));
    ASSERT_TRUE(waitFor(lockerA, LockerState::unmounted));
    EXPECT_TRUE(model.index(1).data(LockerListModel::IsPresentedRole).toBool());
    EXPECT_TRUE(model.index(1).data(LockerListModel::IsMountedRole).toBool());

    // Only a mounted row opens, with its mount point and its name.
    pane.openInFileManager(0);
    pane.openInFileManager(1);
    EXPECT_EQ(opened, (std::vector<QString>{"b at " + lockerB->mountedPath()}));

    // The role must follow the setting at once: no reload and no turn of the main loop lies
    // between the two.
    settings->set(cofferix::defaultsKeys::removedAccessLockersId, QStringList{kUuidA});
    EXPECT_TRUE(model.index(0).data(LockerListModel::IsAccessRemovedRole).toBool());
    EXPECT_FALSE(model.index(1).data(LockerListModel::IsAccessRemovedRole).toBool());

    QTest::mouseClick(pane.findChild<QPushButton*>(QStringLiteral("lockButton")), Qt::LeftButton);
    EXPECT_EQ(locks, 1);
    // Without a way to make lockers the pane offers none.
    EXPECT_FALSE(pane.findChild<QPushButton*>(QStringLiteral("newLockerButton"))->isVisible());
}

TEST_F(LockerListPaneEndToEnd, ARowsMenuRenamesOrDeletesItsLockerAndOpensOnlyAMountedOne) {
    // The menu titles come from the app's string table, which must be loaded before the expected
    // texts can match.
    ASSERT_TRUE(uikit::StringTable::main().addFromFile(QStringLiteral(COFFERIX_APP_STRINGS)));
    unlockWithAPresented();
    std::vector<std::shared_ptr<cofferix::Locker>> renamed, removed;
    LockerListPane pane(handler, {{},
                                  [](const QString&, const QString&) {},
                                  {},
                                  [&](const auto& locker) { renamed.push_back(locker); },
                                  [&](const auto& locker) { removed.push_back(locker); }});
    EXPECT_EQ(pane.rowMenuEntries(0), (QStringList{"Open in file manager", "Rename…", "Delete…"}));
    EXPECT_EQ(pane.rowMenuEntries(1), (QStringList{"Rename…", "Delete…"}));
    // Two lockers make rows 0 and 1, so 2 is the first index past the end and gives an empty menu;
    // remove(5) below must likewise call nothing.
    EXPECT_TRUE(pane.rowMenuEntries(2).isEmpty());
    // Rename and delete get different rows, so a swapped callback or index would show in the
    // recorded lockers.
    pane.rename(1);
    pane.remove(0);
    pane.remove(5);
    EXPECT_EQ(renamed, (std::vector<std::shared_ptr<cofferix::Locker>>{lockerB}));
    EXPECT_EQ(removed, (std::vector<std::shared_ptr<cofferix::Locker>>{lockerA}));

    // Without the two actions a row offers neither.
    LockerListPane bare(handler, {});
    // Row 1 is not mounted, so it has no open entry either and the menu is empty.
    EXPECT_EQ(bare.rowMenuEntries(1), QStringList{});
}

TEST_F(LockerListPaneEndToEnd, NewLockerOpensTheCreatePanel) {
    int panels = 0;
    LockerListPane pane(handler, {{}, {}, [&] { ++panels; }});
    // A child of a pane that is not shown reports itself as not visible, so the check on the
    // button needs this first.
    pane.show();
    auto* button = pane.findChild<QPushButton*>(QStringLiteral("newLockerButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(panels, 1);
}

}  // namespace
}  // namespace lockerstest
