/*
 * Converts mount states to text and back through one table, so the two directions cannot drift
 * apart.
 */
#include "lockers/runtime/LockerState.h"

#include <array>
#include <utility>

namespace cofferix {

namespace {

// A new state needs a row and a larger count here; without its row, rawValue gives a null string.
constexpr std::array<std::pair<LockerState, const char*>, 4> kRaw = {{
    {LockerState::unmounted, "unmounted"},
    {LockerState::mounting, "mounting"},
    {LockerState::mounted, "mounted"},
    {LockerState::unmounting, "unmounting"},
}};

}  // namespace

QString rawValue(LockerState state) {
    for (const auto& [value, raw] : kRaw) {
        if (value == state) {
            return QString::fromLatin1(raw);
        }
    }
    return {};
}

std::optional<LockerState> lockerStateFromRaw(const QString& raw) {
    for (const auto& [value, text] : kRaw) {
        // The match is exact: "mounted" is found, "Mounted" gives std::nullopt.
        if (raw == QLatin1String(text)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
