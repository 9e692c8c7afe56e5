#pragma once
// The clock.

#include <cstdint>
#include <ctime>

namespace os {

/// Seconds since the epoch.
std::int64_t Now();

/// Broken-down local time of `t` (the TZ setting applies); false on failure.
bool LocalTime(std::int64_t t, std::tm& out);

/// Monotonic milliseconds, for durations.
std::int64_t MonotonicMillis();

}  // namespace os
