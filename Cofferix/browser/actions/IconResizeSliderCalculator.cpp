/*
 * Maps slider positions to icon sizes and back through the index in one ascending table, and steps
 * a stored size to its neighbour by the same index.
 */
#include "browser/actions/IconResizeSliderCalculator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

IconResizeSliderCalculator::IconResizeSliderCalculator(std::shared_ptr<PersistentStorage> settings)
    : m_settings(settings ? std::move(settings) : PersistentStorage::shared()) {}

double IconResizeSliderCalculator::iconSize(double sliderValue) {
    // Callers stay within the slider's range; clamping keeps a stray value from reading past it.
    const double last = static_cast<double>(iconSizes.size() - 1);
    // 2.5 rounds to 3 and gives 192; 9 is clamped to 6 and gives 512. NaN is caught first, since
    // clamp would pass it on to the integer cast.
    const double position =
        std::isnan(sliderValue) ? 0 : std::clamp(std::round(sliderValue), 0.0, last);
    return iconSizes[static_cast<std::size_t>(position)];
}

double IconResizeSliderCalculator::tickIndex(double size) {
    const auto found = std::find(iconSizes.begin(), iconSizes.end(), size);
    return found == iconSizes.end() ? 0 : static_cast<double>(found - iconSizes.begin());
}

double IconResizeSliderCalculator::nextIconSize(bool smaller) const {
    const std::optional<double> stored = m_settings->get(defaultsKeys::iconSize);
    if (!stored) {
        return defaultIconSize;
    }
    // A stored size outside the table counts as index 0, so 100 steps to 32 or 64.
    const int index = static_cast<int>(tickIndex(*stored));
    const int last = static_cast<int>(iconSizes.size()) - 1;
    const int next = smaller ? std::max(index - 1, 0) : std::min(index + 1, last);
    return iconSizes[static_cast<std::size_t>(next)];
}

}  // namespace cofferix
