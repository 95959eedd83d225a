#pragma once

namespace cofferix {

// What the right sidebar shows.
enum class RightSidebarItemType { folder, locker, items, searchItems, empty };

}  // namespace cofferix
