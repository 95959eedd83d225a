/*
 * Makes the compiled-in images and strings available; both entry points go through one guarded
 * registration first, so an image can be asked for before the strings are loaded.
 */
#include "browser/resources/BrowserResources.h"

#include <QImageReader>
#include <mutex>

#include "uikit/strings/Localization.h"

// Resources of a static library are registered explicitly, outside any namespace.
static void initBrowserResources() {
    Q_INIT_RESOURCE(browser);
}

namespace cofferix {

namespace {

void registerBrowserResources() {
    static std::once_flag registered;
    std::call_once(registered, initBrowserResources);
}

}  // namespace

void loadBrowserResources() {
    // The initialiser of a local static runs once, so a second call does not add the strings
    // again.
    static const bool loaded = [] {
        registerBrowserResources();
        if (!uikit::StringTable::main().addFromFile(
                QStringLiteral(":/cofferix/browser/strings/Browser.json"))) {
            qFatal("The browser's string table is missing");
        }
        return true;
    }();
    (void)loaded;
}

QImage browserImage(const QString& name, QSize size) {
    registerBrowserResources();
    QImageReader reader(QStringLiteral(":/cofferix/browser/images/%1.svg").arg(name));
    // A default-constructed QSize is invalid and skips the scaling.
    if (size.isValid()) {
        reader.setScaledSize(size);
    }
    return reader.read();
}

}  // namespace cofferix
