/*
 * Works out the used share of a quota, keeps it and puts it into the localized sidebar text.
 */
#include "cloudsync/quota/QuotaViewModel.h"

#include <cmath>

#include "uikit/strings/Localization.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside cofferix.
static void initCloudSyncStrings() {
    Q_INIT_RESOURCE(cloudsyncstrings);
}

namespace cofferix {

const QuotaUsageViewModel& QuotaViewModel::quotaUsageViewModel() const {
    // Once computed, the usage no longer follows changes to total or used.
    if (!m_usage) {
        // Shown only with a total; without one nothing counts as used.
        const double hundredths =
            total > 0 ? static_cast<double>(used) / static_cast<double>(total) * 100 * 100 : 0;
        // Rounding happens twice: 94496 of 100000 gives 9449.6 hundredths, so 94.5 here, which
        // QuotaUsageViewModel then rounds to 95.
        m_usage.emplace(std::round(hundredths) / 100);
    }
    return *m_usage;
}

QString QuotaViewModel::cloudStorageText() const {
    loadCloudStorageStrings();
    return uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("left_sidebar_cloud_storage")),
        {quotaUsageViewModel().percentText() + QLatin1Char('%')});
}

void loadCloudStorageStrings() {
    // The static's initializer runs once, even when several threads arrive together.
    static const bool loaded = [] {
        initCloudSyncStrings();
        if (!uikit::StringTable::main().addFromFile(
                QStringLiteral(":/cofferix/cloudsync/strings/CloudSync.json"))) {
            qFatal("The cloud storage's string table is missing");
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace cofferix
