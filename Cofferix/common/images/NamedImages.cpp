/*
 * Resolves artwork names to compiled-in SVG resources and reads them as images through
 * QImageReader.
 */
#include "common/images/NamedImages.h"

#include <QImageReader>
#include <mutex>

// Stays outside the namespace: Q_INIT_RESOURCE declares a global function and would not link from
// inside one.
static void registerCommonResources() {
    Q_INIT_RESOURCE(common);
}

namespace cofferix {

QString NamedImages::path(const QString& name) {
    static std::once_flag registered;
    std::call_once(registered, registerCommonResources);
    return QStringLiteral(":/cofferix/common/images/%1.svg").arg(name);
}

QImage NamedImages::image(const QString& name, QSize size) {
    QImageReader reader(path(name));
    if (size.isValid()) {
        reader.setScaledSize(size);
    }
    return reader.read();
}

}  // namespace cofferix
