/*
 * Translates toolbar item types to their identifiers and back through one shared table, so both
 * directions agree on the text, and gives each type its minimum width. The reverse lookup compares
 * case-sensitively.
 */
#include "browser/toolbar/LockerToolbarItemType.h"

#include <array>
#include <utility>

namespace cofferix {
namespace {

// The rows must keep the enumeration's order, because the type's value is used as the index: lock
// is 3 and picks the fourth row. A new type needs its own row and a larger array size.
constexpr std::array<std::pair<LockerToolbarItemType, const char*>, 8> kToolbarIdentifiers{{
    {LockerToolbarItemType::navigation, "navigation"},
    {LockerToolbarItemType::addFile, "addFile"},
    {LockerToolbarItemType::viewType, "viewType"},
    {LockerToolbarItemType::lock, "lock"},
    {LockerToolbarItemType::share, "share"},
    {LockerToolbarItemType::notifications, "notifications"},
    {LockerToolbarItemType::search, "search"},
    {LockerToolbarItemType::space, "space"},
}};

}  // namespace

QString toolbarItemIdentifier(LockerToolbarItemType type) {
    return QLatin1String(kToolbarIdentifiers[static_cast<std::size_t>(type)].second);
}

std::optional<LockerToolbarItemType> toolbarItemType(const QString& identifier) {
    for (const auto& [type, text] : kToolbarIdentifiers) {
        if (identifier == QLatin1String(text)) {
            return type;
        }
    }
    return std::nullopt;
}

int toolbarItemWidth(LockerToolbarItemType type) {
    switch (type) {
        case LockerToolbarItemType::navigation:
            return 54;
        case LockerToolbarItemType::search:
            return 201;
        case LockerToolbarItemType::space:
            return 122;
        default:
            return 36;
    }
}

}  // namespace cofferix
