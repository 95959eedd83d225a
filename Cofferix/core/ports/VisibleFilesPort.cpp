/*
 * Sorts folder entries by name alone, without touching the disk: each path is cut to its last
 * component and tested against the hidden names.
 */
#include "core/ports/VisibleFilesPort.h"

namespace cofferix {

bool SyncHiddenNamesFilter::isVisibleName(const QString& name) {
    if (!name.startsWith(QLatin1Char('.'))) {
        return true;
    }
    // The extension follows the last dot that does not open the name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot opens no extension: ".DS_Store" gives an empty one, while ".a.cx~sync1" gives
    // "cx~sync1" and is hidden.
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    const bool hidden = extension.contains(QLatin1String("cx~sync")) ||
                        name.startsWith(QLatin1String("._sync")) ||
                        name == QLatin1String(".DS_Store") || name == QLatin1String(".cxsync");
    return !hidden;
}

QStringList SyncHiddenNamesFilter::filterVisibleFileUrls(const QStringList& paths) const {
    QStringList visible;
    for (const auto& path : paths) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // Without a slash the index is -1, so the whole path is tested; a path ending in a slash
        // gives an empty name, which is visible.
        if (isVisibleName(path.mid(slash + 1))) {
            visible.push_back(path);
        }
    }
    return visible;
}

}  // namespace cofferix
