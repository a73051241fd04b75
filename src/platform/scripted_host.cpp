/*
 * Replays a queue of key and shift-flag events into the program and keeps a virtual clock. Each
 * KeyAvailable call presents the screen, applies one leading flag change and reports a waiting
 * key, which TakeKey then removes. On an empty queue each poll is an idle wait that advances the
 * clock through Delay, until idleLimit is passed and ScriptEnd is thrown. ClockNs drives both
 * Ticks and Now.
 */
#include "platform/scripted_host.h"

#include <chrono>
#include <thread>

#include "platform/pc_keys.h"

void ScriptedHost::Key(uint8_t ch, uint8_t scanCode) { script.push_back({true, {ch, scanCode}, 0}); }

void ScriptedHost::Flags(uint8_t f) { script.push_back({false, {0, 0}, f}); }

void ScriptedHost::Tap(uint8_t modifierFlags) {
    // The press starts from the last flags queued. With none queued, it uses the current flags if
    // the script is empty and 0 otherwise. With Shift queued last, Tap(Alt) adds Shift|Alt, then
    // Shift.
    uint8_t base = script.empty() ? flags : 0;
    for (auto it = script.rbegin(); it != script.rend(); ++it) {
        if (!it->isKey) {
            base = it->flags;
            break;
        }
    }
    Flags(static_cast<uint8_t>(base | modifierFlags));
    Flags(static_cast<uint8_t>(base & ~modifierFlags));
}

void ScriptedHost::Type(const std::string& text) {
    for (char c : text) {
        KeyEvent k = CharKey(c, 0);
        Key(k.ch, k.scan);
    }
}

std::string ScriptedHost::Text(int col, int row, int width) const {
    std::string s;
    for (int i = 0; i < width; i++) {
        uint8_t ch = video[row * kScreenCols + col + i].ch;
        s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return s;
}

std::string ScriptedHost::Row(int row) const { return Text(0, row, kScreenCols); }

uint8_t ScriptedHost::Attr(int col, int row) const { return video[row * kScreenCols + col].attr; }

uint8_t ScriptedHost::Char(int col, int row) const { return video[row * kScreenCols + col].ch; }

Cell* ScriptedHost::VideoMemory() { return video; }

void ScriptedHost::Present() {
    presents++;
    if (onPresent) onPresent(*this);
}

bool ScriptedHost::KeyAvailable(int waitMs) {
    Present();
    if (!script.empty()) {
        idleWaits = 0;
        // A flag change is consumed and reported as no key, so the program sees it through
        // ShiftFlags before the next key arrives; a key stays queued until TakeKey.
        if (script.front().isKey) return true;
        flags = script.front().flags;
        script.pop_front();
        return false;
    }
    // With idleLimit 50, the 51st empty poll in a row throws.
    if (++idleWaits > idleLimit) throw ScriptEnd{};
    // A wait without end passes as one second, so a test's idle limit ends it.
    Delay(waitMs == kWaitForever ? 1000 : waitMs);
    return false;
}

KeyEvent ScriptedHost::TakeKey() {
    // The front must be a key, as it is after KeyAvailable has returned true.
    KeyEvent k = script.front().key;
    script.pop_front();
    return k;
}

void ScriptedHost::FlushKeys() {
    // Only keys typed ahead are lost; the script's future is not "ahead".
}

uint8_t ScriptedHost::ShiftFlags() { return flags; }

int64_t ScriptedHost::ClockNs() {
    if (!realTime) return virtualNs;
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration_cast<nanoseconds>(steady_clock::now() - start).count();
}

void ScriptedHost::AdvanceNs(int64_t ns) {
    if (ns <= 0) return;
    if (realTime)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    else
        virtualNs += ns;
}

uint32_t ScriptedHost::Ticks() { return static_cast<uint32_t>(static_cast<double>(ClockNs()) / 1e9 / kTickSeconds); }

void ScriptedHost::Delay(int ms) {
    if (ms <= 0) return;
    // With clockRuns set and lateMs 5, Delay(10) advances the clock by 15 ms.
    AdvanceNs((static_cast<int64_t>(ms) + (clockRuns ? lateMs : 0)) * 1000000);
}

void ScriptedHost::SetCursor(int col, int row) {
    cursorCol = col;
    cursorRow = row;
}

void ScriptedHost::SetCursorShape(CursorShape shape) { cursorShape = shape; }

void ScriptedHost::Speaker(bool on) {
    // Counts only off-to-on switches.
    if (on && !speakerOn) beeps++;
    speakerOn = on;
}

LocalTime ScriptedHost::Now() {
    if (!clockRuns) return now;
    // The time of day moves on with the virtual clock; the date stays.
    int64_t ms =
        ((now.hour * 60 + now.minute) * 60 + now.second) * int64_t{1000} + now.millisecond + virtualNs / 1000000;
    // Starting from 14:05:07.000, 3 s of virtual waits give 14:05:10.000. Past midnight the time
    // wraps while the date stays, and with realTime virtualNs does not move.
    ms %= int64_t{24} * 3600 * 1000;
    LocalTime t = now;
    t.millisecond = static_cast<int>(ms % 1000);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.hour = static_cast<int>(ms / 3600000);
    return t;
}

bool ScriptedHost::MonoDisplay() { return mono; }

void ScriptedHost::RunShell() { shells++; }

bool ScriptedHost::ReportsLoneAlt() { return loneAlt; }
