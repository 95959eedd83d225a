/*
 * Builds toolbar items directly, with no toolbar or window around them, clicks their buttons
 * through QTest and checks the result handed to the interaction callback. A table ties item types
 * to their identifier and minimum width, and the identifier is looked up in both directions. The
 * last case loads the toolbar's pictures and tool tip texts by name, so a missing picture or text
 * fails here.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <optional>
#include <vector>

#include "browser/resources/BrowserResources.h"
#include "browser/toolbar/GradientButtonToolbarItem.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

TEST(ToolbarItems, AClickOnTheShareItemReportsItsTypeAndButton) {
    // The callback holds this vector by reference, so it is declared before the item and outlives
    // it.
    std::vector<ToolbarInteractionHandlerResult> results;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    GradientButtonToolbarItem item(
        LockerToolbarItemType::share, QIcon(QPixmap::fromImage(image)),
        [&](const ToolbarInteractionHandlerResult& result) { results.push_back(result); },
        QStringLiteral("Share"));
    // The click is delivered synchronously, so the result is already in the vector when this
    // returns.
    QTest::mouseClick(item.button(), Qt::LeftButton);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].toolbarItemType, LockerToolbarItemType::share);
    EXPECT_EQ(results[0].view, item.button());
    EXPECT_EQ(results[0].searchQuery, std::nullopt);
    EXPECT_EQ(results[0].viewType, std::nullopt);
    EXPECT_EQ(item.objectName(), QStringLiteral("share"));
    EXPECT_EQ(item.button()->dto()->cornerRadius, 6);
    EXPECT_EQ(item.button()->dto()->backgroundColor, QColor(74, 79, 87));
    // "Share" went in as the tool tip; the button is configured with an empty text and shows just
    // its icon.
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

// One expected row per item type. The height is left out because it is 22 for each of them.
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
        // The lookup returns an optional, so an identifier it does not know fails this comparison
        // instead of yielding some default type.
        EXPECT_EQ(toolbarItemType(identifier), row.type) << row.identifier;
        // The item can be built for search and space too, since the minimum size follows from the
        // type and not from the class that shows it.
        GradientButtonToolbarItem button(row.type, QIcon(), nullptr);
        EXPECT_EQ(button.button()->minimumSize(), QSize(row.width, 22)) << row.identifier;
    }
    ToolbarSpace space(LockerToolbarItemType::space);
    EXPECT_EQ(space.defaultWidget()->minimumSize(), QSize(122, 22));
    EXPECT_EQ(space.objectName(), QStringLiteral("space"));
    // The whole string has to match, including its case: "Share" and "space " differ from known
    // identifiers by a capital and a trailing blank, and neither gives a type.
    for (const char* other : {"flexibleSpace", "", "Share", "space "}) {
        EXPECT_EQ(toolbarItemType(QString::fromLatin1(other)), std::nullopt) << other;
    }
}

TEST(ToolbarItems, TheToolbarsImagesAndToolTipsExist) {
    for (const char* name : {"add", "viewGrid", "viewList", "lock_toolbar_item",
                             "share_toolbar_item", "no_notifications", "old_notifications",
                             "new_notifications", "toolbarBack", "toolbarForward"}) {
        const QImage image = browserImage(QString::fromLatin1(name), QSize(32, 32));
        // Fatal, because the pixel scan needs a picture: the first missing name ends the case,
        // while a failed EXPECT lets the loop go on to the next name.
        ASSERT_FALSE(image.isNull()) << name;
        // Some pixel is drawn white, which the toolbar shows on its dark fill.
        bool white = false;
        for (int y = 0; y < image.height() && !white; ++y) {
            for (int x = 0; x < image.width() && !white; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The threshold of 200 also accepts smoothed, not quite white pixels: alpha 230
                // with red and green at 220 counts, alpha 120 does not. The first hit ends both
                // loops.
                white = pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() > 200;
            }
        }
        EXPECT_TRUE(white) << name;
    }
    for (const char* key :
         {"add_items_button_tooltip", "add_items_view_only_button_tooltip",
          "grid_view_button_tooltip", "list_view_button_tooltip", "lock_button_tooltip",
          "share_button_tooltip", "notification_button_tooltip", "search_button_tooltip",
          "back_button_tooltip", "forward_button_tooltip"}) {
        // A lookup that hands back the key itself in place of a text is caught here.
        EXPECT_NE(uikit::localizedString(QString::fromLatin1(key)), QString::fromLatin1(key))
            << key;
    }
}

}  // namespace
}  // namespace cofferix
