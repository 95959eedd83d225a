#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cofferix {

// The application artwork shared by every area ("preview", "fileIcon"), drawn from its vector
// resource. Safe on any thread.
class NamedImages {
public:
    // The image at its own size, or at `size` pixels when one is given; a null image for an
    // unknown name.
    static QImage image(const QString& name, QSize size = QSize());
    // The resource path of the named artwork, for an icon drawn at any size.
    static QString path(const QString& name);
};

}  // namespace cofferix
