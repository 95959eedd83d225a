#include "common/images/NamedImages.h"

#include <QImageReader>
#include <mutex>

static void registerCommonResources() {
    Q_INIT_RESOURCE(common);
}

namespace cofferix {

QImage NamedImages::image(const QString& name, QSize size) {
    static std::once_flag registered;
    std::call_once(registered, registerCommonResources);
    QImageReader reader(QStringLiteral(":/cofferix/common/images/%1.svg").arg(name));
    if (size.isValid()) {
        reader.setScaledSize(size);
    }
    return reader.read();
}

}  // namespace cofferix
