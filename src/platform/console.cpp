#include "platform/console.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/fd_io.h"

void WriteOut(const std::string& text) { WriteFully(STDOUT_FILENO, text.data(), text.size()); }
void WriteErr(const std::string& text) { WriteFully(STDERR_FILENO, text.data(), text.size()); }

// Byte by byte, so nothing past the line is taken from a shared input.
bool ReadInputLine(std::string* line) {
    line->clear();
    for (;;) {
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return !line->empty();
        if (c == '\n') return true;
        if (c != '\r') line->push_back(c);
    }
}

bool ErrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string LocalTimeStamp() {
    time_t t = time(nullptr);
    tm local;
    localtime_r(&t, &local);
    // The offset from UTC says which local time it was, across zones and
    // summer time.
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60,
                  offset % 60);
    return text;
}

long long MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
