#pragma once

namespace cxlog {

// Levels of the core log, numbered as the interface passes them.
enum class Level : int {
    trace = 0,
    debug = 1,
    info = 2,
    warning = 3,
    error = 4,
    critical = 5,
    off = 6,
};

}  // namespace cxlog
