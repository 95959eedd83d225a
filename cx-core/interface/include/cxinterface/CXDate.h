#pragma once

#include <chrono>

// A point in time on the interface: seconds since 1970-01-01 00:00:00 UTC, with a fraction.
using CXDate = std::chrono::sys_time<std::chrono::duration<double>>;
