#include "cxlog/Assert.h"

#include <cstdlib>

#include "cxlog/Log.h"

namespace cxlog::internal {

void vexoAssert(std::string_view expression, std::string_view file, int line) noexcept {
    log(Level::error, "assert", "false expression '{}' ({} @ line {})", expression, file, line);
}

void vexoAssertAbort(std::string_view expression, std::string_view file, int line) noexcept {
    vexoAssert(expression, file, line);
    // The crash handler writes nothing to the log, so the assertion line must reach the file now.
    drainBeforeAbort();
    std::abort();
}

}  // namespace cxlog::internal
