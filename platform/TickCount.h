// The millisecond tick counter that the tools time their runs with: a monotonic clock read
// in milliseconds and cut to an unsigned 32-bit value, so that it wraps after 49.7 days just
// as the counter it stands in for; callers take differences of nearby readings.
#pragma once

#include <time.h>

#include <cstdint>

inline uint32_t GetTickCount()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u +
                            static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);
}
