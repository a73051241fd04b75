/*
 * A headless host: screen, cursor, speaker and shell calls do nothing, and waits become real
 * sleeps. Code that polls for keys therefore still takes its time but never receives one.
 */
#include "platform/batch_host.h"

#include <time.h>

namespace {

void SleepMs(int ms) {
    if (ms <= 0) return;
    timespec t = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the unslept remainder back into t, so an interrupted sleep resumes for only
    // the time left.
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

uint32_t BatchHost::Ticks() { return ClockTicks(); }

void BatchHost::Delay(int ms) { SleepMs(ms); }
void BatchHost::SetCursor(int, int) {}
void BatchHost::SetCursorShape(CursorShape) {}
void BatchHost::Speaker(bool) {}

LocalTime BatchHost::Now() { return ClockLocalTime(); }

bool BatchHost::MonoDisplay() { return true; }
void BatchHost::RunShell() {}
bool BatchHost::ReportsLoneAlt() { return false; }
