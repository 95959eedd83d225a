#pragma once

#include <QIcon>
#include <QString>

namespace cofferix {

// Registers the views' images and strings once.
void loadCloudSyncScreenResources();

// An image of the cloud-sync views by its name (an SVG of this area's resources).
QIcon cloudSyncImage(const QString& name);

}  // namespace cofferix
