#include "uikit/support/KitImages.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered explicitly; the macro must stay outside any
// namespace.
static void initKitResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(uikit);
        return true;
    }();
    (void)done;
}

namespace uikit {

namespace {

// Draws the vector image at whatever size it is asked for; Qt asks an icon for device pixels
// when the application uses high-density pixmaps (Qt::AA_UseHighDpiPixmaps).
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(QString path) : m_path(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        QSvgRenderer(m_path).render(painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }
    QIconEngine* clone() const override { return new SvgIconEngine(m_path); }

private:
    QString m_path;
};

}  // namespace

QString KitImages::resourcePath(const QString& name) {
    return QStringLiteral(":/uikit/images/%1.svg").arg(name);
}

void KitImages::registerResources() {
    initKitResources();
}

bool KitImages::contains(const QString& name) {
    initKitResources();
    return QFile::exists(resourcePath(name));
}

QPixmap KitImages::pixmap(const QString& name, QSize size, qreal devicePixelRatio) {
    if (!contains(name)) {
        return {};
    }
    const qreal ratio = qMax<qreal>(1, devicePixelRatio);
    QPixmap image = SvgIconEngine(resourcePath(name))
                        .pixmap(QSizeF(size * ratio).toSize(), QIcon::Normal, QIcon::Off);
    image.setDevicePixelRatio(ratio);
    return image;
}

QIcon KitImages::icon(const QString& name) {
    if (!contains(name)) {
        return {};
    }
    return QIcon(new SvgIconEngine(resourcePath(name)));
}

}  // namespace uikit
