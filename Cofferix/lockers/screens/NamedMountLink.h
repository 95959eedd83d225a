#pragma once

#include <QString>

namespace cofferix {

// The name a person sees for a mounted locker's folder. Mount points are hidden folders named by
// an index and the locker's uuid; beside its mount point a locker gets a link named after the
// locker ("Notes", or "Notes (2)" when another locker's link holds that name), which the file
// manager opens, so its window and path show the locker's name. A link of that name that points
// nowhere any more is taken over; anything else of that name is left alone. Returns the link's
// path, or an empty text when no link could be made (the caller then shows the mount point).
QString namedMountLink(const QString& mountPoint, const QString& lockerName);

}  // namespace cofferix
