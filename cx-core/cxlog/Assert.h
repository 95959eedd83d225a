#pragma once

#include <string_view>

namespace cxlog::internal {

// Soft assertion: logs "false expression '<expr>' (<file> @ line <n>)" at error level in
// category "assert" and returns, so the caller carries on.
void vexoAssert(std::string_view expression, std::string_view file, int line) noexcept;

// As vexoAssert, then writes out the queued log records and aborts (reported by the crash handler).
[[noreturn]] void vexoAssertAbort(std::string_view expression, std::string_view file,
                                  int line) noexcept;

}  // namespace cxlog::internal

#define VEXO_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::cxlog::internal::vexoAssert(#expr, __FILE__, __LINE__))
