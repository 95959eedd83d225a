#include "cxbridge/Convert.h"

namespace bridge {

cxcore::TimePoint convert(CXDate date) {
    // duration_cast truncates toward zero, never toward the lower value.
    return cxcore::TimePoint(
        std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()));
}

CXDate convert(cxcore::TimePoint time) {
    return CXDate(std::chrono::duration<double>(
        static_cast<double>(time.time_since_epoch().count()) / 1'000'000.0));
}

}  // namespace bridge
