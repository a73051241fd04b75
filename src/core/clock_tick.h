// The 18.2 Hz clock tick the beep and the link count in.
#pragma once

// Returns when the tick count has changed once (between 0 and about 55 ms).
void WaitClockTick();
