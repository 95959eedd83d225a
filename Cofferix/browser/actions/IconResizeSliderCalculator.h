#pragma once

#include <array>
#include <memory>

namespace cofferix {

class PersistentStorage;

// The seven icon sizes of the grid (points) and the slider positions that stand for them.
class IconResizeSliderCalculator {
public:
    static constexpr double sliderMinValue = 0;
    static constexpr double defaultIconSize = 64;
    static constexpr std::array<double, 7> iconSizes{32, 64, 128, 192, 256, 384, 512};

    // Reads "iconSize" from `settings`, the shared settings when none is given.
    explicit IconResizeSliderCalculator(std::shared_ptr<PersistentStorage> settings = nullptr);

    // The size at the position nearest to `value` (halves away from zero), clamped to the range.
    static double iconSize(double sliderValue);
    // The position of `size`; 0 for a size that is none of the seven (NaN included).
    static double tickIndex(double size);
    // The stored size's neighbour (staying at either end); 64 both ways while none is stored.
    // Stores nothing.
    double nextIconSize(bool smaller) const;

private:
    std::shared_ptr<PersistentStorage> m_settings;
};

}  // namespace cofferix
