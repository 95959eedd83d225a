#pragma once

#include <QUrl>

namespace cofferix {

// Whether two file URLs denote the same place on disk, tolerating "." and ".." components,
// duplicate and trailing separators, a leading "~" and symbolic links. Cheap text comparisons
// come first; only when they differ are the links resolved, which touches the file system.
bool isSameLocation(const QUrl& self, const QUrl& other);

// Whether `candidate` is `container` or lies below it, by whole path components (Locker2 is not
// inside Locker). Not symmetric.
bool isSameOrDescendant(const QUrl& container, const QUrl& candidate);

}  // namespace cofferix
