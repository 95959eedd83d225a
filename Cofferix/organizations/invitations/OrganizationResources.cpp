/*
 * Registers the compiled-in resource and adds its JSON strings to the main table on the first
 * call; a failed load ends the program through qFatal.
 */
#include "organizations/invitations/OrganizationResources.h"

#include "uikit/strings/Localization.h"

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initOrganizationResources() {
    Q_INIT_RESOURCE(organizations);
}

namespace cofferix {

void loadOrganizationResources() {
    static const bool loaded = [] {
        initOrganizationResources();
        if (!uikit::StringTable::main().addFromFile(
                QStringLiteral(":/cofferix/organizations/strings/Organizations.json"))) {
            qFatal("The organisations' string table is missing");
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace cofferix
