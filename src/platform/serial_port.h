// The PC's two serial ports, COM1 and COM2, on the host: the device named by
// VCP58E_COM1 / VCP58E_COM2 (default /dev/ttyS0, /dev/ttyS1) driven through
// termios at 9600 baud, 8 data bits, no parity, 2 stop bits, raw, without
// flow control. A pseudo-terminal serves as well as a real port.
//
// These are the serial services the link builds on, as the BIOS gave them:
// initialise, send a byte, receive, data waiting, the modem lines and the
// short pause after each sent byte; and one more the BIOS did not have:
// receive a whole answer of known length at once, waiting at most a given
// time for each next byte. Port numbers are 0 (COM1) and 1 (COM2).
//
// A device stays open for the run once opened. When it has gone away (a USB
// cable pulled, the far end of a pseudo-terminal closed) it is closed, and
// the next call opens it again. Closing a port gives the device back the
// settings it had before it was opened.
//
// The services go through a small seam, SerialDevice: the real ports above,
// or a device that tests put in (a simulated radio in the same process, on
// a virtual clock). Only the real ports trace and stop a transmitter when
// the program is killed.
//
// VCP58E_TRACE=FILE appends every byte sent and received to FILE, one line
// each: the time in milliseconds since the trace began, ">" for a byte to
// the radio or "<" for one from it, and the byte in hexadecimal.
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
// One character on the line: start bit, 8 data bits, 2 stop bits at 9600 baud.
constexpr int64_t kSerialByteNs = 11LL * 1000000000LL / 9600;

// The serial services of one kind of device; every call names the port.
struct SerialDevice {
    virtual ~SerialDevice() = default;
    // See SerialInitPort and the rest below.
    virtual int InitPort(int port) = 0;
    virtual bool DataWaiting(int port) = 0;
    virtual void DiscardInput(int port) = 0;
    virtual int SendByte(int port, uint8_t byte) = 0;
    virtual int Receive(int port, uint8_t* buf, int count, int64_t gapNs) = 0;
    virtual void SetModemLines() = 0;
    // Pauses ns nanoseconds on the device's clock.
    virtual void Pause(int64_t ns) = 0;
    // The device's clock, in nanoseconds from some fixed moment.
    virtual int64_t NowNs() = 0;
    virtual void CloseAll() = 0;
};

// The device the services use from now on; nullptr puts the real ports back.
// Closes every port of the device used before.
void SetSerialDevice(SerialDevice* device);

// Initialises the port: opens the device when it is not open (or names
// another device now, or has gone away) and sets the line up anew. Like
// the PC's UART, the port then holds at most one received byte, the last
// that came: older bytes left on the line are dropped.
// 0: ready; 1: the device cannot be opened or set up (a time-out to the link).
int SerialInitPort(int port);
// True when a received byte is waiting on the open port; it stays waiting.
bool SerialDataWaiting(int port);
// Drops every byte that came and was not read yet (the byte the port holds
// too): what is left of an earlier exchange never answers the next one.
void SerialDiscardInput(int port);
// Sends one byte. 0: handed to the device; 1: time-out (the device is
// missing, gone away or takes nothing within kSerialAttemptMs).
int SerialSendByte(int port, uint8_t byte);
// Receives one byte, waiting at most kSerialAttemptMs. 0: *byte holds it;
// 1: time-out (nothing came, or the device is missing or gone away).
int SerialReceiveByte(int port, uint8_t* byte);
// Receives up to count bytes into buf in the order of arrival, waiting at
// most gapNs for the first byte and for each next one. Returns how many
// came (count, or fewer after such a wait, or when the device is missing
// or has gone away); buf beyond them is left as it was.
int SerialReceive(int port, uint8_t* buf, int count, int64_t gapNs);
// DTR on and RTS off on every open port. A device without modem lines (a
// pseudo-terminal) refuses; that is no error.
void SerialSetModemLines();
// Pauses exactly kSerialPacingNs, sleeping, not spinning.
void SerialPacingPause();
// Pauses until SerialNowNs() reads deadlineNs; at once when it is past.
void SerialPauseUntil(int64_t deadlineNs);
// The serial device's clock in nanoseconds (monotonic; virtual in tests).
int64_t SerialNowNs();
// Closes every open port, giving each device its old settings back.
void SerialCloseAll();

// A killed program must not leave a radio transmitting. While the radio
// may be transmitting, the caller arms the commands that stop it: up to 4
// commands of up to 4 bytes each, each sent paced as usual and followed by
// a short wait for the radio's answer. SerialLastWords, which is safe in a
// signal handler, sends them on the port's open descriptor once, within
// about a second, and gives every open device its old settings back.
void SerialArmStopCommands(int port, const uint8_t* const* commands, const int* lengths, int count);
void SerialDisarmStopCommands();
// True while stop commands are armed.
bool SerialStopCommandsArmed();
void SerialLastWords();
