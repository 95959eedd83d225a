#pragma once

#include <QByteArray>
#include <QString>

namespace cofferix {

// A text as a yes or no: after white space, a sign and leading zeros, Y, y, T, t or 1 to 9.
bool textMeansTrue(const QString& text);

// Whether the bytes are whole, well-formed UTF-8 (a byte-order mark is kept as text).
bool isUtf8(const QByteArray& bytes);

}  // namespace cofferix
