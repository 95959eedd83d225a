/*
 * Turns a level into its display name.
 */
#include "VexoLogger/LogLevel.h"

namespace vexo {

std::string text(LogLevel level) {
    switch (level) {
        case LogLevel::off:
            return "Off";
        case LogLevel::error:
            return "Error";
        case LogLevel::warning:
            return "Warning";
        case LogLevel::info:
            return "Info";
        case LogLevel::debug:
            return "Debug";
        case LogLevel::verbose:
            return "Verbose";
        case LogLevel::all:
            return "All";
    }
    // Reached by a mask without a name of its own, such as 5 (error and info).
    return "Unknown";
}

}  // namespace vexo
