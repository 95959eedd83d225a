#pragma once

#include <QColor>
#include <QString>

namespace cofferix {

// How full the cloud storage is, for the quota bar and its text.
struct QuotaUsageViewModel {
    enum class Level { low, medium, high };

    Level level = Level::low;
    double percentValue = 0;

    // Rounds a percentage from 1 to 99 to whole numbers (halves away from zero) and keeps any
    // other as it is; below 85 is low, below 95 medium, from 95 high; a negative or NaN value
    // is low.
    explicit QuotaUsageViewModel(double percentage);

    // Without the percent sign: two decimals below 1 and above 99, none otherwise.
    QString percentText() const;

    bool operator==(const QuotaUsageViewModel&) const = default;
};

// The two colours of the quota bar's gradient, left to right.
struct QuotaGradientColor {
    QColor startColor;
    QColor endColor;

    // The kit's quota gradient of the level.
    static QuotaGradientColor forLevel(QuotaUsageViewModel::Level level);

    bool operator==(const QuotaGradientColor&) const = default;
};

}  // namespace cofferix
