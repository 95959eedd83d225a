#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace uikit {

// The kit's images, looked up by the names the screens use ("alert_warning_icon",
// "toast-icon-error", ...) in the kit's one resource file (resources/uikit.qrc).
class KitImages {
public:
    // True when an image of that name exists.
    static bool contains(const QString& name);
    // The image drawn at `size` (device-independent pixels) for a screen of `devicePixelRatio`
    // (the target widget's devicePixelRatioF()): size times the ratio in pixels, so it stays sharp
    // on high-density screens. A null pixmap for an unknown name.
    static QPixmap pixmap(const QString& name, QSize size, qreal devicePixelRatio);
    // The image as an icon that renders sharp at any size (on dense screens when the application
    // sets Qt::AA_UseHighDpiPixmaps); a null icon for an unknown name.
    static QIcon icon(const QString& name);
    // Registers the kit's resource file (images and the string table); idempotent.
    static void registerResources();
    // The resource path of an image name.
    static QString resourcePath(const QString& name);
};

}  // namespace uikit
