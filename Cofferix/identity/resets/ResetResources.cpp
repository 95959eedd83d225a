/*
 * Registers the resets' compiled-in resources, then merges their string table into the main one,
 * once per process.
 */
#include "identity/resets/ResetResources.h"

#include "identity/screens/SecretText.h"
#include "uikit/strings/Localization.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function and would not
// link from inside one.
static void initResetResources() {
    Q_INIT_RESOURCE(resets);
}

namespace cofferix {

void loadResetScreenResources() {
    static const bool loaded = [] {
        loadIdentityScreenResources();
        initResetResources();
        if (!uikit::StringTable::main().addFromFile(
                QStringLiteral(":/cofferix/resets/strings/Resets.json"))) {
            qFatal("The resets' string table is missing");
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace cofferix
