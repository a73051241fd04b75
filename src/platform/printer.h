// The PC's printer on the host. $VCP58E_PRINTER names it: "|command" hands
// each report, as one job, to that shell command on its standard input
// (default "|lp"); anything else is a device or file path that each report
// is appended to. A report is collected byte by byte, as the printer BIOS
// took it, and handed over whole when the job ends; nothing of its content
// ever reaches a command line.
#pragma once

#include <cstdint>
#include <string>

struct PrinterTarget {
    bool isCommand;     // "|command": value is the command
    std::string value;  // the command, or the path
};

// What $VCP58E_PRINTER names; unset or empty gives the command "lp".
PrinterTarget ConfiguredPrinter();

// The printer can take a job: the command's program is found (in PATH,
// or as the path it names), or the path can be opened for appending.
bool PrinterOnline();

// One job: begun, fed, handed over. Bytes fed outside a job are dropped.
void PrinterBeginJob();
void PrinterPutChar(uint8_t c);
// Hands the collected report over and ends the job, never taking longer
// than the hand-over limit (10 s). True when it was taken: appended whole
// to the path, or read whole by the command, which then ended with status
// 0. False when the path stopped taking data or the command did not read
// it all or did not end in time; such a command is ended (SIGTERM, then
// SIGKILL) with every process it started.
bool PrinterEndJob();

// The hand-over limit in milliseconds (tests shorten it).
void SetPrinterTimeLimit(int ms);

// Ends a print command still at work, with all it started; for the
// signal handlers that end the program (async-signal-safe).
void EndPrinterCommand();
