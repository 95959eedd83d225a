/*
 * Maps an enumerator to fixed text through a switch.
 */
#include "identity/unlock/ActionSelectedFrom.h"

namespace cofferix {

QString caseName(ActionSelectedFrom source) {
    // There is no default, so compilers can warn when a new enumerator lacks its case; a value
    // outside the cases gives a null QString.
    switch (source) {
        case ActionSelectedFrom::mainApp:
            return QStringLiteral("mainApp");
        case ActionSelectedFrom::forcedDueToTokenExpiration:
            return QStringLiteral("forcedDueToTokenExpiration");
        case ActionSelectedFrom::systemTray:
            return QStringLiteral("systemTray");
        case ActionSelectedFrom::test:
            return QStringLiteral("test");
    }
    return {};
}

}  // namespace cofferix
