// The command line's own streams: text to standard output and standard
// error, a line from standard input, and whether standard error is a
// terminal (the progress bar is drawn only there).
#pragma once

#include <string>

void WriteOut(const std::string& text);
void WriteErr(const std::string& text);
// One line from standard input without its newline; false at its end.
bool ReadInputLine(std::string* line);
bool ErrIsTerminal();
// Whole seconds since the epoch and the local date and time as
// "2024-05-01T14:05:07+02:00", with the offset from UTC (for logs).
std::string LocalTimeStamp();
// Monotonic milliseconds, for durations.
long long MonotonicMs();
