#pragma once

#include <QString>

namespace cofferix {

// The text after the last full stop of a file name; a leading full stop starts a name, not an
// extension (".hidden" has none).
inline QString pathExtension(const QString& fileName) {
    const auto dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

// The file name without its last extension and that extension's full stop: "archive.tar.gz"
// gives "archive.tar", ".hidden" stays ".hidden".
inline QString deletingPathExtension(const QString& fileName) {
    const auto dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

}  // namespace cofferix
