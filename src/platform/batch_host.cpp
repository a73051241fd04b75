#include "platform/batch_host.h"

#include <time.h>

namespace {

void SleepMs(int ms) {
    if (ms <= 0) return;
    timespec t = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {}
}

}  // namespace

Cell* BatchHost::VideoMemory() { return video; }
void BatchHost::Present() {}
// Nobody types here: a wait for a key is only a wait.
bool BatchHost::KeyAvailable(int waitMs) {
    SleepMs(waitMs);
    return false;
}
KeyEvent BatchHost::TakeKey() { return {0, 0}; }
void BatchHost::FlushKeys() {}
uint8_t BatchHost::ShiftFlags() { return 0; }

uint32_t BatchHost::Ticks() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned __int128 ns = static_cast<unsigned __int128>(ts.tv_sec) * 1000000000u + static_cast<unsigned>(ts.tv_nsec);
    // One tick is 65536 / 1193182 s.
    return static_cast<uint32_t>(ns * 1193182u / (65536ull * 1000000000ull));
}

void BatchHost::Delay(int ms) { SleepMs(ms); }
void BatchHost::SetCursor(int, int) {}
void BatchHost::SetCursorShape(CursorShape) {}
void BatchHost::Speaker(bool) {}

LocalTime BatchHost::Now() {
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

bool BatchHost::MonoDisplay() { return true; }
void BatchHost::RunShell() {}
bool BatchHost::ReportsLoneAlt() { return false; }
