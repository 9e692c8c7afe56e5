/*
 * Wraps the C and POSIX clocks: wall-clock seconds, their thread-safe local breakdown, and
 * monotonic milliseconds for durations.
 */
#include "platform/os_time.h"

namespace os {

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

bool LocalTime(std::int64_t t, std::tm& out) {
    std::time_t tt = static_cast<std::time_t>(t);
    return ::localtime_r(&tt, &out) != nullptr;
}

std::int64_t MonotonicMillis() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace os
