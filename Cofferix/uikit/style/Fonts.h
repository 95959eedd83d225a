#pragma once

#include <QFont>

namespace uikit {

// The weights of the system font that the styles use.
enum class FontWeight { Thin, Regular, Medium, Semibold, Bold };

// The system font of `points` (pixel size, see DrawingRules.h) and `weight`; there are no font
// files.
QFont systemFont(qreal points, FontWeight weight);

}  // namespace uikit
