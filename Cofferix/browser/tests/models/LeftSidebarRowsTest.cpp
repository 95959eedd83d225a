/*
 * Checks how a locker becomes a row in the left sidebar and how the row's background is painted.
 * The fixture creates real locker folders with a configuration record, and a test controls
 * ownership through the item list and lost access through a list of ids. Rows are then built from
 * a locker and the items, and the same locker is changed along the way to see which icon wins. The
 * painting test stands alone and reads back the colour of one pixel.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "browser/models/LeftSidebarItemViewModel.h"
#include "browser/views/SidebarRowView.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ItemContainerConfig.h"
#include "lockers/runtime/Locker.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/RuntimeHarness.h"

namespace cofferix {
namespace {

const QString kUpperUuid = QStringLiteral("0A7F3C52-1C1E-4B9E-9C52-7F1A2B3C4D01");

// Ownership is expressed solely through the access list: without the owner entry the item exists
// but the row is not owned.
api::LockerItem itemOf(const QString& id, bool owner) {
    api::LockerItem item;
    item.id = id.toStdString();
    item.type = "folder";
    if (owner) {
        item.itemKey.itemAcls = std::vector{api::LockerItemAcls::owner};
    }
    return item;
}

class LeftSidebarRows : public ::testing::Test {
protected:
    std::shared_ptr<Locker> locker(const QString& relative, const QString& uuid, LockerType type,
                                   ConfigVersion version) {
        const QUrl url = folders.makeFolder(relative);
        // The record is written into the folder before the locker is created over it, with the
        // same uuid.
        ConfigReaderWriter(url).writeToDisk(ItemContainerConfig{uuid.toStdString()});
        LockerCollaborators collaborators = harness.collaborators();
        // Returns the fixture's list as it is at the time of the call, so a test can change it
        // after the locker exists. It captures this, so the locker must not outlive the fixture.
        collaborators.removedAccessLockerIds = [this] { return removed; };
        auto made = Locker::create(url, uuid, type, collaborators);
        made->setConfigVersion(version);
        return made;
    }

    lockerstest::LockerFolders folders;
    lockerstest::RuntimeHarness harness;
    lockerstest::MemoryFolderItems items;
    std::vector<std::string> removed;
};

TEST_F(LeftSidebarRows, TheRowOfALockerAndItsIcon) {
    const auto cloud =
        locker(QStringLiteral("Photos.locker"), kUpperUuid, LockerType::cloud, ConfigVersion::v2);
    // The locker keeps its uuid in lower case; the item's id differs in case only.
    ASSERT_EQ(cloud->uuid(), kUpperUuid.toLower());
    // This id is in lower case and the item's id below is in upper case, so finding the owner has
    // to ignore case.
    removed = {cloud->uuid().toStdString()};
    items.m_items = {itemOf(kUpperUuid, true)};
    const auto row = LeftSidebarItemViewModel::make(cloud, &items);
    EXPECT_EQ(row.title, QStringLiteral("Photos"));
    EXPECT_EQ(row.type, SidebarItemType::cloudLocker);
    EXPECT_EQ(row.lockerType, LockerType::cloud);
    EXPECT_TRUE(row.isOwned);
    EXPECT_TRUE(row.isInaccessible);
    EXPECT_FALSE(row.isSelected);
    // The row's badge follows the locker's one activity model, made from the locker.
    ASSERT_NE(row.lockerActivity.info, nullptr);
    EXPECT_EQ(row.lockerActivity.info, cloud->activity());
    EXPECT_EQ(row.lockerActivity.info->lockerId(), kUpperUuid.toLower());
    EXPECT_EQ(row.lockerActivity.info->path(), cloud->containerURL().toLocalFile());
    EXPECT_EQ(row.lockerActivity.info->configVersion(), ConfigVersion::v2);
    EXPECT_EQ(row.lockerActivity.image,
              QStringLiteral("lockers-migration-leftsidebar-locker-warning-icon"));
    // A second row for the same locker shares its activity object, so both rows follow the same
    // changes.
    EXPECT_EQ(LeftSidebarItemViewModel::make(cloud, &items).lockerActivity.info, cloud->activity());
    // An outdated cloud locker says so even when its access was removed.
    EXPECT_EQ(row.iconName(), QStringLiteral("lockers-migration-leftsidebar-locker-outdated-icon"));
    cloud->setConfigVersion(ConfigVersion::v3);
    // The same row now gives another icon, so the icon is worked out on each call from the shared
    // activity. The outdated icon comes first, then the one for removed access, then the plain
    // cloud.
    EXPECT_EQ(row.iconName(), QStringLiteral("list_cloud_inactive"));
    removed.clear();
    // A new row is made here so that the cleared list is taken into account.
    EXPECT_EQ(LeftSidebarItemViewModel::make(cloud, &items).iconName(),
              QStringLiteral("list_cloud"));

    // Only the last suffix is removed from the title, so "Notes.tar.locker" becomes "Notes.tar".
    // Being at version v1 does not give a local locker the outdated icon.
    const auto local = locker(QStringLiteral("Notes.tar.locker"),
                              QStringLiteral("0a7f3c52-1c1e-4b9e-9c52-7f1a2b3c4d02"),
                              LockerType::local, ConfigVersion::v1);
    items.m_items.push_back(itemOf(QStringLiteral("0a7f3c52-1c1e-4b9e-9c52-7f1a2b3c4d02"), false));
    const auto localRow = LeftSidebarItemViewModel::make(local, &items);
    EXPECT_EQ(localRow.title, QStringLiteral("Notes.tar"));
    EXPECT_EQ(localRow.type, SidebarItemType::localLocker);
    EXPECT_FALSE(localRow.isOwned);
    EXPECT_EQ(localRow.iconName(), QStringLiteral("list_local"));
    for (const auto& shown : {row, localRow}) {
        EXPECT_FALSE(shown.icon().isNull()) << shown.iconName().toStdString();
    }
    items.m_items.clear();
    EXPECT_FALSE(LeftSidebarItemViewModel::make(cloud, &items).isOwned);
    // A null item list is accepted and means not owned, the same as a list without the locker's
    // item.
    EXPECT_FALSE(LeftSidebarItemViewModel::make(cloud, nullptr).isOwned);
}

// Painted offscreen: the drag colour wins over the selection, which comes back after the drag.
TEST(SidebarRowView, PaintsTheDragColourOverTheSelection) {
    SidebarRowView row;
    row.resize(120, 28);
    // Samples the middle of the 120 by 28 row, away from the edges.
    const auto centre = [&] { return row.grab().toImage().pixelColor(60, 14); };
    row.updateBackground();
    EXPECT_EQ(centre().alpha(), 0);
    row.isSelectedRow = true;
    row.isDragAndDropBackgroundEnabled = true;
    // Setting the fields is followed by updateBackground each time, as it is the call that applies
    // them to the painted background.
    row.updateBackground();
    EXPECT_EQ(centre(), QColor(109, 104, 204));
    // The selection was left on during the drag, so turning the drag colour off must bring it back
    // without selecting again.
    row.isDragAndDropBackgroundEnabled = false;
    row.updateBackground();
    const QColor selected = centre();
    EXPECT_EQ(selected.alpha(), 26);
    // The mask drops the alpha bits, which are checked separately above: white at 26 of 255, about
    // a tenth opaque.
    EXPECT_EQ(selected.rgb() & 0xffffff, QColor(255, 255, 255).rgb() & 0xffffff);
    EXPECT_EQ(row.selectionIndicatorWidth, 4);
    EXPECT_EQ(row.selectionIndicatorColor, QColor(127, 122, 238));
    EXPECT_FALSE(row.selectionIndicator);
}

}  // namespace
}  // namespace cofferix
