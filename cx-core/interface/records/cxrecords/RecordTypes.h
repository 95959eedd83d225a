#pragma once

#include <chrono>

#include "cxinterface/CXSecretBytes.h"

namespace cxcore {

// Key material in plain form; the same zeroing holder as on the interface, so a key is never
// copied through an ordinary buffer on its way across.
using SecretBytes = ::CXSecretBytes;

// A point on the system clock, counted in microseconds since 1970-01-01 00:00:00 UTC.
using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

}  // namespace cxcore
