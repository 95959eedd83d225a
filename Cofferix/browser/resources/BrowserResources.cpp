#include "browser/resources/BrowserResources.h"

#include "uikit/strings/Localization.h"

// Resources of a static library are registered explicitly, outside any namespace.
static void initBrowserResources() {
    Q_INIT_RESOURCE(browser);
}

namespace cofferix {

void loadBrowserResources() {
    static const bool loaded = [] {
        initBrowserResources();
        if (!uikit::StringTable::main().addFromFile(
                QStringLiteral(":/cofferix/browser/strings/Browser.json"))) {
            qFatal("The browser's string table is missing");
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace cofferix
