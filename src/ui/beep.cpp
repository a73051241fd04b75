// The PC speaker: switched on and off around a tone that start-up set.
#include "core/clock_tick.h"
#include "platform/host.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"

void SpeakerOn() { host().Speaker(true); }

void SpeakerOff() { host().Speaker(false); }

void Beep(int count) {
    for (int i = 0; i < count; i++) {
        SpeakerOn();
        WaitClockTick();
        WaitClockTick();
        SpeakerOff();
        WaitClockTick();
    }
}
