/*
 * Registers the organisation screens' images and strings once, and renders a named SVG into a
 * pixmap that fits the display's pixel density.
 */
#include "organizations/screens/OrganizationImages.h"

#include <QFile>
#include <QImageReader>
#include <mutex>

#include "organizations/invitations/OrganizationResources.h"

static void initOrganizationImages() {
    Q_INIT_RESOURCE(organizationimages);
}

namespace cofferix {

void loadOrganizationScreenResources() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        initOrganizationImages();
        loadOrganizationResources();
    });
}

QPixmap organizationImage(const QString& name, QSize size, qreal devicePixelRatio) {
    loadOrganizationScreenResources();
    const QString path = QStringLiteral(":/cofferix/organizations/images/%1.svg").arg(name);
    if (!QFile::exists(path)) {
        return {};
    }
    // A ratio below 1 counts as 1. At ratio 2 an 18 × 18 request is read at 36 × 36 pixels and
    // then marked with the ratio, so it still takes up 18 × 18 in the layout.
    const qreal ratio = qMax<qreal>(1, devicePixelRatio);
    QImageReader reader(path);
    reader.setScaledSize(QSizeF(size * ratio).toSize());
    QPixmap image = QPixmap::fromImage(reader.read());
    image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace cofferix
