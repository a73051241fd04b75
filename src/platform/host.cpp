/*
 * Holds the active Host in a pointer that SetHost must set before host() dereferences it, and
 * reads the system clocks for PC ticks and local time.
 */
#include "platform/host.h"

#include <time.h>

namespace {
Host* current = nullptr;
}

Host& host() { return *current; }
void SetHost(Host* h) { current = h; }

uint32_t ClockTicks() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 128 bits keep the product from overflowing; one second gives 1193182/65536, so 18 ticks.
    unsigned __int128 ns = static_cast<unsigned __int128>(ts.tv_sec) * 1000000000u + static_cast<unsigned>(ts.tv_nsec);
    // One tick is 65536 / 1193182 s.
    return static_cast<uint32_t>(ns * 1193182u / (65536ull * 1000000000ull));
}

LocalTime ClockLocalTime() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000)};
}
