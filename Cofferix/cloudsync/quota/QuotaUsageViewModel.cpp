/*
 * Turns a percentage into a shown value and picks the level from the value after rounding, so
 * number and colour agree: 94.5 becomes 95 and is high, 94.4 becomes 94 and stays medium.
 */
#include "cloudsync/quota/QuotaUsageViewModel.h"

#include <cmath>

#include "uikit/style/Gradients.h"

namespace cofferix {
namespace {

QuotaUsageViewModel::Level levelOf(double value) {
    // NaN fails every comparison and so counts as low.
    if (value >= 95) {
        return QuotaUsageViewModel::Level::high;
    }
    if (value >= 85) {
        return QuotaUsageViewModel::Level::medium;
    }
    return QuotaUsageViewModel::Level::low;
}

}  // namespace

QuotaUsageViewModel::QuotaUsageViewModel(double percentage)
    : percentValue(percentage >= 1 && percentage <= 99 ? std::round(percentage) : percentage) {
    level = levelOf(percentValue);
}

QString QuotaUsageViewModel::percentText() const {
    // The constructor has already made values from 1 to 99 whole, so "%.0f" loses nothing there;
    // 99.5 keeps its decimals as "99.50".
    const bool withDecimals = percentValue > 99 || percentValue < 1;
    return QString::asprintf(withDecimals ? "%.2f" : "%.0f", percentValue);
}

QuotaGradientColor QuotaGradientColor::forLevel(QuotaUsageViewModel::Level level) {
    uikit::ColorList colors;
    switch (level) {
        case QuotaUsageViewModel::Level::low:
            colors = uikit::Gradients::quotaLow();
            break;
        case QuotaUsageViewModel::Level::medium:
            colors = uikit::Gradients::quotaMedium();
            break;
        case QuotaUsageViewModel::Level::high:
            colors = uikit::Gradients::quotaHigh();
            break;
    }
    // Needs a list with at least one colour; colours between the first and the last are ignored.
    return {colors.front(), colors.back()};
}

}  // namespace cofferix
