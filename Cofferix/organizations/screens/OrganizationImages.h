#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace cofferix {

// The organisation screens' strings (added to the main table) and images, registered once.
void loadOrganizationScreenResources();
// An image of the area drawn at `size` for a screen of `devicePixelRatio`; null for an unknown
// name.
QPixmap organizationImage(const QString& name, QSize size, qreal devicePixelRatio);

}  // namespace cofferix
