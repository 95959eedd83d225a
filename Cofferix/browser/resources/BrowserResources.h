#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cofferix {

// Registers the browser's resource file and adds its string table ("Browser.json") to the
// application's table; once per run, later calls do nothing. Main thread only.
void loadBrowserResources();

// One of the browser's images (its vector resource) at its own size, or at `size` pixels when one
// is given; a null image for an unknown name. Safe on any thread.
QImage browserImage(const QString& name, QSize size = QSize());

}  // namespace cofferix
