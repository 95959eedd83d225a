#pragma once

#include <QString>

namespace cofferix {

// A text as a yes or no: after white space, a sign and leading zeros, Y, y, T, t or 1 to 9.
bool textMeansTrue(const QString& text);

}  // namespace cofferix
