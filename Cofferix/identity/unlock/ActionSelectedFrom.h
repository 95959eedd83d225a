#pragma once

#include <QString>

#include "common/analytics/EventLabels.h"

namespace cofferix {

// The case name of where an unlock was started, as log lines print it; the analytics label is
// its rawValue.
QString caseName(ActionSelectedFrom source);

}  // namespace cofferix
