#include "platform/serial_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

struct PortState {
    int fd = -1;
    std::string path;          // the device the descriptor was opened on
    bool noModemLines = false; // the device refused the modem-line ioctls
};

PortState ports[kSerialPortCount];

bool ValidPort(int port) { return port >= 0 && port < kSerialPortCount; }

void SleepUntil(const timespec& deadline) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void SleepNs(long ns) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        t.tv_sec++;
    }
    SleepUntil(t);
}

// An attempt that fails at once (no device) still takes its time, so that a
// caller retrying until its tick limit does not spin.
void SleepAttempt() { SleepNs(kSerialAttemptMs * 1000000L); }

// Errors that mean the device is no longer there.
bool GoneAway(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

void ClosePort(int port) {
    if (ports[port].fd >= 0) close(ports[port].fd);
    ports[port].fd = -1;
    ports[port].path.clear();
    ports[port].noModemLines = false;
}

void ApplyModemLines(int port) {
    PortState& p = ports[port];
    if (p.fd < 0 || p.noModemLines) return;
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    if (ioctl(p.fd, TIOCMBIS, &dtr) != 0 || ioctl(p.fd, TIOCMBIC, &rts) != 0) {
        if (GoneAway(errno)) ClosePort(port);
        // A pseudo-terminal has no modem lines; ask it no more.
        else p.noModemLines = true;
    }
}

// 9600 baud, 8 data bits, no parity, 2 stop bits, raw, no flow control; a
// read returns at once with what is there.
bool ConfigureLine(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool OpenPort(int port) {
    std::string path = ComDevicePath(port);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!isatty(fd) || !ConfigureLine(fd)) {
        close(fd);
        return false;
    }
    ports[port].fd = fd;
    ports[port].path = path;
    ports[port].noModemLines = false;
    ApplyModemLines(port);
    return ports[port].fd >= 0;
}

bool EnsureOpen(int port) { return ports[port].fd >= 0 || OpenPort(port); }

// True when the far end has hung up or the descriptor is no longer good.
bool HungUp(int fd) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

int SerialInitPort(int port) {
    if (!ValidPort(port)) return 1;
    PortState& p = ports[port];
    if (p.fd >= 0 && (p.path != ComDevicePath(port) || HungUp(p.fd))) ClosePort(port);
    if (p.fd < 0) return OpenPort(port) ? 0 : 1;
    if (!ConfigureLine(p.fd)) {
        if (GoneAway(errno)) ClosePort(port);
        return 1;
    }
    ApplyModemLines(port);
    return p.fd >= 0 ? 0 : 1;
}

bool SerialDataWaiting(int port) {
    if (!ValidPort(port) || ports[port].fd < 0) return false;
    pollfd p = {ports[port].fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

int SerialSendByte(int port, uint8_t byte) {
    if (!ValidPort(port) || !EnsureOpen(port)) {
        SleepAttempt();
        return 1;
    }
    int fd = ports[port].fd;
    if (write(fd, &byte, 1) == 1) return 0;
    if (errno == EAGAIN || errno == EINTR) {
        // The output queue is full: give the line a moment, then once more.
        pollfd p = {fd, POLLOUT, 0};
        if (poll(&p, 1, kSerialAttemptMs) > 0 && (p.revents & POLLOUT) != 0 && write(fd, &byte, 1) == 1)
            return 0;
        if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return 1;
    } else if (!GoneAway(errno)) {
        SleepAttempt();
        return 1;
    }
    ClosePort(port);
    SleepAttempt();
    return 1;
}

int SerialReceiveByte(int port, uint8_t* byte) {
    if (!ValidPort(port) || !EnsureOpen(port)) {
        SleepAttempt();
        return 1;
    }
    int fd = ports[port].fd;
    pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, kSerialAttemptMs);
    if (r <= 0) return 1;
    if ((p.revents & POLLIN) != 0) {
        ssize_t n = read(fd, byte, 1);
        if (n == 1) return 0;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 1;
        if (n < 0 && !GoneAway(errno)) {
            SleepAttempt();
            return 1;
        }
        // n == 0 here is a hang-up as well.
    }
    ClosePort(port);
    SleepAttempt();
    return 1;
}

void SerialSetModemLines() {
    for (int port = 0; port < kSerialPortCount; port++) ApplyModemLines(port);
}

void SerialPacingPause() { SleepNs(kSerialPacingNs); }

void SerialCloseAll() {
    for (int port = 0; port < kSerialPortCount; port++) ClosePort(port);
}
