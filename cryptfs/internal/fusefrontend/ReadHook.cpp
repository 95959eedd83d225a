/*
 * Keeps one process-wide function pointer; the release store and acquire load let the function see
 * data prepared before its registration.
 */
#include "internal/fusefrontend/ReadHook.h"

#include <atomic>

namespace cryptfs::fusefrontend {

namespace {
std::atomic<ReadCallback> g_callback{nullptr};
}

void SetReadOperationCallback(ReadCallback callback)
{
    g_callback.store(callback, std::memory_order_release);
}

void ReadOperationHook()
{
    if (ReadCallback callback = g_callback.load(std::memory_order_acquire))
        callback();
}

}  // namespace cryptfs::fusefrontend
