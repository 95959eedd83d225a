#pragma once

#include <QString>

namespace cofferix {

// Where a new locker was asked for; the case name is the analytics label.
enum class LockerCreationSource {
    convertToLocker,
    createFromMenu,
    createFromOnboarding,
    createFromLeftSidebar,
    createFromShortcut,
    createFromEmptyState,
};

QString caseName(LockerCreationSource source);

}  // namespace cofferix
