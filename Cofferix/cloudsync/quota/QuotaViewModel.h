#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "cloudsync/quota/QuotaUsageViewModel.h"

namespace cofferix {

// One quota update as the left sidebar shows it. Callers show it only with a total above 0.
class QuotaViewModel {
public:
    QuotaViewModel(std::int64_t total, std::int64_t used, bool isSubscriptionValid)
        : total(total), used(used), isSubscriptionValid(isSubscriptionValid) {}

    std::int64_t total;
    std::int64_t used;
    bool isSubscriptionValid;

    // used / total in percent with two decimals (0 without a total above 0), computed at the
    // first call and kept.
    const QuotaUsageViewModel& quotaUsageViewModel() const;
    // "left_sidebar_cloud_storage" with the usage's percentage text and "%".
    QString cloudStorageText() const;

private:
    mutable std::optional<QuotaUsageViewModel> m_usage;
};

// Adds the area's texts to the application's string table, once.
void loadCloudStorageStrings();

}  // namespace cofferix
