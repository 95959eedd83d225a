#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <optional>
#include <vector>

#include "browser/toolbar/GradientButtonToolbarItem.h"
#include "uikit/controls/LockerButton.h"

namespace cofferix {
namespace {

TEST(ToolbarItems, AClickOnTheShareItemReportsItsTypeAndButton) {
    std::vector<ToolbarInteractionHandlerResult> results;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    GradientButtonToolbarItem item(
        LockerToolbarItemType::share, QIcon(QPixmap::fromImage(image)),
        [&](const ToolbarInteractionHandlerResult& result) { results.push_back(result); },
        QStringLiteral("Share"));
    QTest::mouseClick(item.button(), Qt::LeftButton);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].toolbarItemType, LockerToolbarItemType::share);
    EXPECT_EQ(results[0].view, item.button());
    EXPECT_EQ(results[0].searchQuery, std::nullopt);
    EXPECT_EQ(results[0].viewType, std::nullopt);
    EXPECT_EQ(item.objectName(), QStringLiteral("share"));
    EXPECT_EQ(item.button()->dto()->cornerRadius, 6);
    EXPECT_EQ(item.button()->dto()->backgroundColor, QColor(74, 79, 87));
    EXPECT_TRUE(item.button()->text().isEmpty());
}

TEST(ToolbarItems, TheToolTipLivesOnTheButton) {
    GradientButtonToolbarItem item(LockerToolbarItemType::lock, QIcon(), nullptr);
    EXPECT_TRUE(item.toolTip().isEmpty());
    item.setToolTip(QStringLiteral("Lock"));
    EXPECT_EQ(item.button()->toolTip(), QStringLiteral("Lock"));
    EXPECT_EQ(item.toolTip(), QStringLiteral("Lock"));
    // Without an image or an interaction a click is harmless.
    QTest::mouseClick(item.button(), Qt::LeftButton);
}

struct SizeRow {
    LockerToolbarItemType type;
    const char* identifier;
    int width;
};

TEST(ToolbarItems, MinimumSizesAndIdentifiers) {
    const std::vector<SizeRow> rows{
        {LockerToolbarItemType::navigation, "navigation", 54},
        {LockerToolbarItemType::addFile, "addFile", 36},
        {LockerToolbarItemType::viewType, "viewType", 36},
        {LockerToolbarItemType::lock, "lock", 36},
        {LockerToolbarItemType::share, "share", 36},
        {LockerToolbarItemType::notifications, "notifications", 36},
        {LockerToolbarItemType::search, "search", 201},
        {LockerToolbarItemType::space, "space", 122},
    };
    for (const SizeRow& row : rows) {
        const QString identifier = QString::fromLatin1(row.identifier);
        EXPECT_EQ(toolbarItemIdentifier(row.type), identifier);
        EXPECT_EQ(toolbarItemType(identifier), row.type) << row.identifier;
        GradientButtonToolbarItem button(row.type, QIcon(), nullptr);
        EXPECT_EQ(button.button()->minimumSize(), QSize(row.width, 22)) << row.identifier;
    }
    ToolbarSpace space(LockerToolbarItemType::space);
    EXPECT_EQ(space.defaultWidget()->minimumSize(), QSize(122, 22));
    EXPECT_EQ(space.objectName(), QStringLiteral("space"));
    for (const char* other : {"flexibleSpace", "", "Share", "space "}) {
        EXPECT_EQ(toolbarItemType(QString::fromLatin1(other)), std::nullopt) << other;
    }
}

}  // namespace
}  // namespace cofferix
