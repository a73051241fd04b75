#include "platform/serial_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

int64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

timespec ToTimespec(int64_t ns) {
    timespec t;
    t.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    t.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return t;
}

// Sleeps until the monotonic clock reads deadlineNs. Safe in a signal
// handler.
void SleepUntilNs(int64_t deadlineNs) {
    timespec t = ToTimespec(deadlineNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {}
}

// The pacing pause must be exact: the kernel's default timer slack (50 us)
// stretched each 1.72 ms pause by a tenth. Asked once, for this thread.
void TightenTimerSlack() {
    static bool done = false;
    if (done) return;
    done = true;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

// The shortest a byte can take at 9600 baud: start bit, 8 data bits, one
// stop bit.
constexpr int64_t kShortestByteNs = 10LL * 1000000000LL / 9600;

// Errors that mean the device is no longer there.
bool GoneAway(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

bool ValidPort(int port) { return port >= 0 && port < kSerialPortCount; }

struct PortState {
    int fd = -1;
    std::string path;           // the device the descriptor was opened on
    bool noModemLines = false;  // the device refused the modem-line ioctls
    int held = -1;              // the byte the port holds, as a UART would; -1 none
    termios before{};           // the device's settings when it was opened
};

PortState ports[kSerialPortCount];

// What the signal handlers may read: written only while disarmed.
constexpr int kMaxStopCommands = 4;
constexpr int kMaxStopBytes = 4;
volatile sig_atomic_t stopArmed = 0;
int stopPort = 0;
int stopCount = 0;
uint8_t stopBytes[kMaxStopCommands][kMaxStopBytes];
int stopLengths[kMaxStopCommands];
// The descriptors and settings of the open ports, as the handler sees them.
volatile sig_atomic_t openFds[kSerialPortCount] = {-1, -1};
termios openBefore[kSerialPortCount];
// The real ports are in use (no test device is set).
volatile sig_atomic_t realPortsInUse = 1;

// ---- the real ports ----------------------------------------------------------

struct TermiosDevice;
extern TermiosDevice termiosDevice;

struct TermiosDevice : SerialDevice {
    // An attempt that fails at once (no device) still takes its time, so
    // that a caller retrying until its tick limit does not spin.
    static void SleepAttempt() { SleepUntilNs(MonotonicNs() + kSerialAttemptMs * 1000000LL); }

    static void ClosePort(int port) {
        PortState& p = ports[port];
        if (p.fd >= 0) {
            if (stopArmed && stopPort == port) stopArmed = 0;
            openFds[port] = -1;
            tcsetattr(p.fd, TCSANOW, &p.before);
            close(p.fd);
        }
        p.fd = -1;
        p.path.clear();
        p.noModemLines = false;
        p.held = -1;
    }

    // The PC's UART held one received byte: what came while nobody read the
    // port overran it, and only the last byte stayed.
    static void HoldLastByte(int port) {
        PortState& p = ports[port];
        uint8_t buf[256];
        ssize_t n;
        while ((n = read(p.fd, buf, sizeof buf)) > 0) p.held = buf[n - 1];
    }

    static void ApplyModemLines(int port) {
        PortState& p = ports[port];
        if (p.fd < 0 || p.noModemLines) return;
        int dtr = TIOCM_DTR;
        int rts = TIOCM_RTS;
        if (ioctl(p.fd, TIOCMBIS, &dtr) != 0 || ioctl(p.fd, TIOCMBIC, &rts) != 0) {
            if (GoneAway(errno)) ClosePort(port);
            // A pseudo-terminal has no modem lines; ask it no more.
            else
                p.noModemLines = true;
        }
    }

    // 9600 baud, 8 data bits, no parity, 2 stop bits, raw, no flow control;
    // a read returns at once with what is there.
    static bool ConfigureLine(int fd) {
        termios t;
        if (tcgetattr(fd, &t) != 0) return false;
        cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
        t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        return tcsetattr(fd, TCSANOW, &t) == 0;
    }

    static bool OpenPort(int port) {
        std::string path = ComDevicePath(port);
        int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        termios before;
        if (!isatty(fd) || tcgetattr(fd, &before) != 0) {
            close(fd);
            return false;
        }
        if (!ConfigureLine(fd)) {
            tcsetattr(fd, TCSANOW, &before);
            close(fd);
            return false;
        }
        PortState& p = ports[port];
        p.fd = fd;
        p.path = path;
        p.noModemLines = false;
        p.before = before;
        openBefore[port] = before;
        openFds[port] = fd;
        // The device gets its settings back when the program ends too.
        static bool closeAtExit = false;
        if (!closeAtExit) {
            closeAtExit = true;
            atexit([] { termiosDevice.CloseAll(); });
        }
        TightenTimerSlack();
        ApplyModemLines(port);
        return p.fd >= 0;
    }

    static bool EnsureOpen(int port) { return ports[port].fd >= 0 || OpenPort(port); }

    // True when the far end has hung up or the descriptor is no longer good.
    static bool HungUp(int fd) {
        pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    int InitPort(int port) override {
        if (!ValidPort(port)) return 1;
        PortState& p = ports[port];
        if (p.fd >= 0 && (p.path != ComDevicePath(port) || HungUp(p.fd))) ClosePort(port);
        if (p.fd < 0) {
            if (!OpenPort(port)) return 1;
        } else {
            if (!ConfigureLine(p.fd)) {
                if (GoneAway(errno)) ClosePort(port);
                return 1;
            }
            ApplyModemLines(port);
            if (p.fd < 0) return 1;
        }
        HoldLastByte(port);
        return 0;
    }

    bool DataWaiting(int port) override {
        if (!ValidPort(port) || ports[port].fd < 0) return false;
        if (ports[port].held >= 0) return true;
        pollfd p = {ports[port].fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
    }

    void DiscardInput(int port) override {
        if (!ValidPort(port) || ports[port].fd < 0) return;
        ports[port].held = -1;
        tcflush(ports[port].fd, TCIFLUSH);
    }

    int SendByte(int port, uint8_t byte) override {
        if (!ValidPort(port) || !EnsureOpen(port)) {
            SleepAttempt();
            return 1;
        }
        int fd = ports[port].fd;
        if (write(fd, &byte, 1) == 1) return 0;
        if (errno == EAGAIN || errno == EINTR) {
            // The output queue is full: give the line a moment, then once more.
            pollfd p = {fd, POLLOUT, 0};
            if (poll(&p, 1, kSerialAttemptMs) > 0 && (p.revents & POLLOUT) != 0 && write(fd, &byte, 1) == 1) return 0;
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return 1;
        } else if (!GoneAway(errno)) {
            SleepAttempt();
            return 1;
        }
        ClosePort(port);
        SleepAttempt();
        return 1;
    }

    int Receive(int port, uint8_t* buf, int count, int64_t gapNs) override {
        if (count <= 0) return 0;
        if (!ValidPort(port) || !EnsureOpen(port)) {
            SleepUntilNs(MonotonicNs() + gapNs);
            return 0;
        }
        PortState& p = ports[port];
        int got = 0;
        if (p.held >= 0) {
            buf[got++] = static_cast<uint8_t>(p.held);
            p.held = -1;
        }
        int64_t deadline = MonotonicNs() + gapNs;
        while (got < count) {
            int64_t now = MonotonicNs();
            if (now >= deadline) break;
            pollfd pf = {p.fd, POLLIN, 0};
            timespec wait = ToTimespec(deadline - now);
            int r = ppoll(&pf, 1, &wait, nullptr);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) break;  // no byte within the wait
            if (r > 0 && (pf.revents & POLLIN) != 0) {
                ssize_t n = read(p.fd, buf + got, static_cast<size_t>(count - got));
                if (n > 0) {
                    got += static_cast<int>(n);
                    // Each read takes all that came; the timer starts again.
                    int64_t at = MonotonicNs();
                    deadline = at + gapNs;
                    // The next byte was not there yet, so the last cannot
                    // come before the line has brought the ones between:
                    // sleep until then rather than wake for each byte.
                    if (count - got > 1) SleepUntilNs(std::min(at + (count - got - 1) * kShortestByteNs, deadline));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n < 0 && !GoneAway(errno)) break;
                // n == 0 after POLLIN is a hang-up as well.
            }
            ClosePort(port);
            break;
        }
        return got;
    }

    void SetModemLines() override {
        for (int port = 0; port < kSerialPortCount; port++) ApplyModemLines(port);
    }

    void Pause(int64_t ns) override {
        TightenTimerSlack();
        SleepUntilNs(MonotonicNs() + ns);
    }

    int64_t NowNs() override { return MonotonicNs(); }

    void CloseAll() override {
        for (int port = 0; port < kSerialPortCount; port++) ClosePort(port);
    }
};

TermiosDevice termiosDevice;
SerialDevice* device = &termiosDevice;

// ---- the trace -----------------------------------------------------------------

struct Trace {
    bool looked = false;
    int fd = -1;
    int64_t startNs = 0;

    bool On() {
        if (!looked) {
            looked = true;
            const char* path = getenv("VCP58E_TRACE");
            if (path != nullptr && *path != '\0') {
                fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
                startNs = device->NowNs();
                if (fd >= 0) {
                    time_t t = time(nullptr);
                    tm local;
                    char when[64] = "";
                    if (localtime_r(&t, &local) != nullptr) strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
                    char line[128];
                    int n = snprintf(line, sizeof line, "# vcp58e serial trace %s: > to the radio, < from it\n", when);
                    if (write(fd, line, static_cast<size_t>(n)) < 0) {}
                }
            }
        }
        return fd >= 0;
    }

    void Bytes(char direction, const uint8_t* bytes, int count) {
        if (count <= 0 || !On()) return;
        int64_t ns = device->NowNs() - startNs;
        std::string text;
        for (int i = 0; i < count; i++) {
            char line[64];
            snprintf(line, sizeof line, "%lld.%03lld %c %02X\n", static_cast<long long>(ns / 1000000),
                     static_cast<long long>(ns / 1000 % 1000), direction, bytes[i]);
            text += line;
        }
        if (write(fd, text.data(), text.size()) < 0) {}
    }

    void Reset() {
        if (fd >= 0) close(fd);
        fd = -1;
        looked = false;
    }
};

Trace trace;

// Writes the bytes paced, then waits up to waitNs for one answer byte.
// Safe in a signal handler.
void SendStopCommand(int fd, const uint8_t* bytes, int count, int64_t waitNs) {
    // The program may have been stopped right after a byte of its own,
    // before its pause: the first byte waits one pause too.
    SleepUntilNs(MonotonicNs() + kSerialPacingNs);
    for (int i = 0; i < count; i++) {
        int64_t until = MonotonicNs() + 20000000LL;
        while (write(fd, &bytes[i], 1) != 1) {
            if ((errno != EAGAIN && errno != EINTR) || MonotonicNs() >= until) return;
            SleepUntilNs(MonotonicNs() + 1000000LL);
        }
        SleepUntilNs(MonotonicNs() + kSerialPacingNs);
    }
    int64_t deadline = MonotonicNs() + waitNs;
    for (;;) {
        int64_t left = deadline - MonotonicNs();
        if (left <= 0) return;
        pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left / 1000000 + 1));
        if (r < 0 && errno == EINTR) continue;
        if (r > 0 && (p.revents & POLLIN) != 0) {
            uint8_t answer;
            ssize_t n = read(fd, &answer, 1);
            (void)n;
        }
        return;
    }
}

}  // namespace

void SetSerialDevice(SerialDevice* d) {
    device->CloseAll();
    stopArmed = 0;
    device = d != nullptr ? d : &termiosDevice;
    realPortsInUse = device == &termiosDevice;
    trace.Reset();
}

int SerialInitPort(int port) { return device->InitPort(port); }

bool SerialDataWaiting(int port) { return device->DataWaiting(port); }

void SerialDiscardInput(int port) { device->DiscardInput(port); }

int SerialSendByte(int port, uint8_t byte) {
    int r = device->SendByte(port, byte);
    if (r == 0) trace.Bytes('>', &byte, 1);
    return r;
}

int SerialReceiveByte(int port, uint8_t* byte) {
    return SerialReceive(port, byte, 1, kSerialAttemptMs * 1000000LL) == 1 ? 0 : 1;
}

int SerialReceive(int port, uint8_t* buf, int count, int64_t gapNs) {
    int got = device->Receive(port, buf, count, gapNs);
    trace.Bytes('<', buf, got);
    return got;
}

void SerialSetModemLines() { device->SetModemLines(); }

void SerialPacingPause() { device->Pause(kSerialPacingNs); }

void SerialPauseUntil(int64_t deadlineNs) {
    int64_t left = deadlineNs - device->NowNs();
    if (left > 0) device->Pause(left);
}

int64_t SerialNowNs() { return device->NowNs(); }

void SerialCloseAll() {
    device->CloseAll();
    trace.Reset();
}

void SerialArmStopCommands(int port, const uint8_t* const* commands, const int* lengths, int count) {
    stopArmed = 0;
    if (!ValidPort(port) || count <= 0) return;
    if (count > kMaxStopCommands) count = kMaxStopCommands;
    for (int i = 0; i < count; i++) {
        int n = lengths[i] < 0 ? 0 : (lengths[i] > kMaxStopBytes ? kMaxStopBytes : lengths[i]);
        std::memcpy(stopBytes[i], commands[i], static_cast<size_t>(n));
        stopLengths[i] = n;
    }
    stopPort = port;
    stopCount = count;
    stopArmed = 1;
}

void SerialDisarmStopCommands() { stopArmed = 0; }

bool SerialStopCommandsArmed() { return stopArmed != 0; }

void SerialLastWords() {
    int e = errno;
    if (realPortsInUse) {
        if (stopArmed) {
            stopArmed = 0;
            int fd = openFds[stopPort];
            // About a quarter of a second for each answer, as the link waits.
            if (fd >= 0)
                for (int i = 0; i < stopCount; i++) SendStopCommand(fd, stopBytes[i], stopLengths[i], 280000000LL);
        }
        for (int port = 0; port < kSerialPortCount; port++) {
            int fd = openFds[port];
            if (fd >= 0) tcsetattr(fd, TCSANOW, &openBefore[port]);
        }
    }
    errno = e;
}
