#pragma once

#include <QSize>
#include <QString>
#include <optional>

namespace cofferix {

// The kinds of item of the main window's toolbar, in the toolbar's order.
enum class LockerToolbarItemType {
    navigation,
    addFile,
    viewType,
    lock,
    share,
    notifications,
    search,
    space,
};

// The item's identifier ("navigation", "addFile", ...), also its widget's object name.
QString toolbarItemIdentifier(LockerToolbarItemType type);
// The type of an identifier; none for any other text.
std::optional<LockerToolbarItemType> toolbarItemType(const QString& identifier);

// The item's minimum width and the height of every item, in points.
int toolbarItemWidth(LockerToolbarItemType type);
inline constexpr int kToolbarItemHeight = 22;
inline QSize toolbarItemMinimumSize(LockerToolbarItemType type) {
    return QSize(toolbarItemWidth(type), kToolbarItemHeight);
}

}  // namespace cofferix
