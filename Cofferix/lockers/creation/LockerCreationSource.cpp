/*
 * Spells out each creation source as text; the literals are written by hand, so renaming an
 * enumerator does not change its label.
 */
#include "lockers/creation/LockerCreationSource.h"

namespace cofferix {

QString caseName(LockerCreationSource source) {
    switch (source) {
        case LockerCreationSource::convertToLocker:
            return QStringLiteral("convertToLocker");
        case LockerCreationSource::createFromMenu:
            return QStringLiteral("createFromMenu");
        case LockerCreationSource::createFromOnboarding:
            return QStringLiteral("createFromOnboarding");
        case LockerCreationSource::createFromLeftSidebar:
            return QStringLiteral("createFromLeftSidebar");
        case LockerCreationSource::createFromShortcut:
            return QStringLiteral("createFromShortcut");
        case LockerCreationSource::createFromEmptyState:
            return QStringLiteral("createFromEmptyState");
    }
    // Only a value outside the enumerators gets here, and it gives a null string.
    return {};
}

}  // namespace cofferix
