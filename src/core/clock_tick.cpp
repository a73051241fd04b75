#include "core/clock_tick.h"

#include "platform/host.h"

void WaitClockTick() {
    uint32_t first = host().Ticks();
    // A tick lasts about 55 ms; waking every few milliseconds keeps the
    // error small without spinning.
    while (host().Ticks() == first) host().Delay(4);
}
