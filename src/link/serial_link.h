// The serial link to the radio: single bytes over COM1 or COM2 with
// time-outs counted in clock ticks (18.2 Hz), a short pause after every byte
// sent, and no receive buffer of its own. The port is the communication
// port setting (comPort), read afresh at each call.
#pragma once

#include <cstdint>

// Ticks since the link last moved a byte (or began a call). The link sets it
// to 0 and compares it, as a signed value, with its limits.
extern uint16_t linkTicks;
// 1: ReceiveBytes waits up to 18 ticks for a byte instead of 4. The link only
// reads it; the handshake and the test-mode commands set and clear it.
extern uint8_t longWait;

// Status of OpenLink.
constexpr int kLinkReady = 0;
constexpr int kLinkPortTimeout = -1;  // the port could not be set up
constexpr int kLinkDrainFailed = -2;  // a waiting byte could not be read

// Initialises the port at 9600 baud, 8N2 and throws away one byte that was
// left waiting in it. Returns kLinkReady, kLinkPortTimeout or
// kLinkDrainFailed.
int OpenLink();
// Sends count bytes strictly in order, after dropping whatever is still
// waiting on the line from an earlier exchange; a byte whose sending times out is
// sent again until it goes through or more than 4 ticks have passed.
// 0: all sent; 1: time-out.
int SendBytes(const uint8_t* bytes, int count);
// Receives count bytes into buf in the order of arrival. 0: all arrived;
// 1: more than 4 ticks (18 with longWait) passed without a byte: the wait
// for each byte is an exact timer of 5 ticks (19), the longest such a wait
// could last when it was counted in whole ticks. On a
// time-out the bytes that did arrive stay in buf, the rest is unchanged.
int ReceiveBytes(uint8_t* buf, int count);

// The tick hook that advances linkTicks lives from start-up to exit. There
// are no interrupts on the host: the hook runs whenever the link looks at
// linkTicks and adds the ticks of host().Ticks() that passed since it last
// ran. While it is not installed, linkTicks stands still.
void InstallLinkTickHook();
void RemoveLinkTickHook();
void LinkTickHook();
