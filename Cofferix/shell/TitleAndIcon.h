#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "shell/LockersPort.h"

namespace cofferix {

// The window title for a folder or file of the browser, and the name of its image.
struct TitleAndIcon {
    QString text;
    QString iconName;

    // The root of the presented locker reads as the locker folder's name; anything else as its
    // last path component without the extension.
    static TitleAndIcon forURL(const QUrl& url, const std::optional<PresentedLocker>& presented);
};

}  // namespace cofferix
