/*
 * Registers the views' images and strings on first use and builds icons from the registered SVGs
 * by name.
 */
#include "cloudsync/screens/CloudSyncImages.h"

#include "cloudsync/quota/QuotaViewModel.h"

// Stays outside the namespace, because Q_INIT_RESOURCE declares a global function and would not
// link from within one.
static void initCloudSyncScreenImages() {
    Q_INIT_RESOURCE(cloudsyncscreens);
}

namespace cofferix {

void loadCloudSyncScreenResources() {
    static const bool loaded = (initCloudSyncScreenImages(), loadCloudStorageStrings(), true);
    (void)loaded;
}

QIcon cloudSyncImage(const QString& name) {
    loadCloudSyncScreenResources();
    return QIcon(QStringLiteral(":/cofferix/cloudsync/images/") + name + QStringLiteral(".svg"));
}

}  // namespace cofferix
