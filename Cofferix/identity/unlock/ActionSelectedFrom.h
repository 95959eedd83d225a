#pragma once

#include <QString>

namespace cofferix {

// Where an unlock or a sign-out was started.
enum class ActionSelectedFrom { mainApp, forcedDueToTokenExpiration, systemTray, test };

// The analytics label: "app", "renewTokenExpired", "systemTray", "test".
QString analyticsLabel(ActionSelectedFrom source);
// The case name, as log lines print it.
QString caseName(ActionSelectedFrom source);

}  // namespace cofferix
