#pragma once

#include <QString>

namespace cofferix {

// The popover's sync row: the image (a name in the tray's images), the title, the row height and
// whether the image turns (while syncing).
struct SyncStateCellDTO {
    QString image;
    QString title;
    qreal height = 28;
    bool showAnimation = false;

    qreal rowHeight() const { return height; }
    QString cellIdentifier() const { return QStringLiteral("SyncStateCell"); }
};

}  // namespace cofferix
