// The PC's two serial ports, COM1 and COM2, on the host: the device named by
// VCP58E_COM1 / VCP58E_COM2 (default /dev/ttyS0, /dev/ttyS1) driven through
// termios at 9600 baud, 8 data bits, no parity, 2 stop bits, raw, without
// flow control. A pseudo-terminal serves as well as a real port.
//
// These are the serial services the link builds on, one byte at a time, as
// the BIOS gave them: initialise, send, receive, data waiting, the modem
// lines and the short pause after each sent byte. Port numbers are 0 (COM1)
// and 1 (COM2).
//
// A device stays open for the run once opened. When it has gone away (a USB
// cable pulled, the far end of a pseudo-terminal closed) it is closed, and
// the next call opens it again.
#pragma once

#include <cstdint>

// Which device stands behind each port, and whether it is there.
#include "platform/com_ports.h"

constexpr int kSerialPortCount = 2;
// How long one receive or send attempt waits before it reports a time-out.
constexpr int kSerialAttemptMs = 5;
// The pause after each sent byte: one period of the PC's fast pacing timer,
// 2048 / 1193182 s.
constexpr long kSerialPacingNs = 1716400;

// Initialises the port: opens the device when it is not open (or names
// another device now, or has gone away) and sets the line up anew.
// 0: ready; 1: the device cannot be opened or set up (a time-out to the link).
int SerialInitPort(int port);
// True when a received byte is waiting on the open port; it stays waiting.
bool SerialDataWaiting(int port);
// Sends one byte. 0: handed to the device; 1: time-out (the device is
// missing, gone away or takes nothing within kSerialAttemptMs).
int SerialSendByte(int port, uint8_t byte);
// Receives one byte, waiting at most kSerialAttemptMs. 0: *byte holds it;
// 1: time-out (nothing came, or the device is missing or gone away).
int SerialReceiveByte(int port, uint8_t* byte);
// DTR on and RTS off on every open port. A device without modem lines (a
// pseudo-terminal) refuses; that is no error.
void SerialSetModemLines();
// Pauses about 1.72 ms (kSerialPacingNs), sleeping, not spinning.
void SerialPacingPause();
// Closes every open port (tests, and anyone who wants a clean start).
void SerialCloseAll();
