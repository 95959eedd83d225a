/*
 * Turns a typed name into the URL beside the item's present one. Lockers and folders share one
 * rule, while files also have an extension to settle, by a setting read at each call. Getting
 * `from` back means that there is nothing to rename.
 */
#include "uikit/text/DynamicWidthTextFieldDataSource.h"

#include "uikit/shell/KitServices.h"
#include "uikit/text/ItemNames.h"

namespace uikit {
namespace {

QString trimmed(const QString& name) {
    return startsOrEndsWithSpaceOrDot(name)
               ? trimmingTrailingSpacesAndDots(trimmingLeadingSpacesAndDots(name))
               : name;
}

// A name trimmed to nothing would make the parent folder the target: keep the item as it is.
QUrl folderTarget(const QUrl& from, const QString& name) {
    const QString newName = trimmed(name);
    return newName.isEmpty() ? from : siblingUrl(from, newName);
}

}  // namespace

QUrl DynamicWidthTextFieldDataSource::lockerTargetURL(const QUrl& from, const QString& name) const {
    return folderTarget(from, name);
}

QUrl DynamicWidthTextFieldDataSource::directoryTargetURL(const QUrl& from,
                                                         const QString& name) const {
    return folderTarget(from, name);
}

QUrl DynamicWidthTextFieldDataSource::fileTargetURL(const QUrl& from, const QString& name) const {
    QString newName = trimmingLeadingSpacesAndDots(name);
    if (newName.isEmpty()) {
        return from;  // no name is left: nothing to rename to
    }
    if (KitServices::settings().shouldShowFileExtension()) {
        newName = trimmingTrailingSpacesAndDots(newName);
        // Only the last full stop starts the extension, which keeps its dot: "my report.t x t"
        // splits into "my report" and ".t x t" and becomes "my report.txt". Spaces inside the base
        // stay. Without a full stop the new name has no extension.
        const int dot = int(newName.lastIndexOf(QLatin1Char('.')));
        const QString base = dot >= 0 ? newName.left(dot) : newName;
        QString extension = dot >= 0 ? newName.mid(dot) : QString();
        extension.remove(QLatin1Char(' '));
        if (base.isEmpty() && extension.isEmpty()) {
            return from;
        }
        return siblingUrl(from, base + extension);
    }
    // The typed text is all base name here, even with a full stop in it: "v1.2" typed for a .txt
    // file gives "v1.2.txt".
    const QString extension = pathExtension(from);
    return siblingUrl(from, extension.isEmpty() ? newName : newName + QLatin1Char('.') + extension);
}

}  // namespace uikit
