// The printed reports: the edit data, the tuning data and one topic of the
// help file, each with the same page header and ended by a form feed. Lines
// end with LF then CR, pages with FF.
#pragma once

#include <cstdint>

// ReportKind
constexpr int kReportHelpTopic = 0;
constexpr int kReportEditData = 1;
constexpr int kReportTuningData = 2;

// The whole dialogue of a print job at slot levels level..level + 2: the
// confirmation, the "Printer not ready." retry loop, the notice while
// printing and the completion box. topic is used for kReportHelpTopic.
void PrintReport(int level, int kind, int topic);

bool PrinterReady();

// Where the report bodies' bytes go: the printer (nullptr, the default) or
// a function that takes them (the command line shows a report as text).
void SetReportSink(void (*sink)(uint8_t));

// Line output: indent blanks, then text up to its NUL or first newline;
// lineEnd 1 ends the line with LF CR.
void PrintLine(int lineEnd, int indent, const char* text);
void PrintNewline();
void PrintFormFeed();
// The seven header lines of a page.
void PrintPageHeader(int page, const char* series);

// The report bodies (each ends with its form feed).
void PrintEditData();
void PrintTuningData();
void PrintHelpTopic(int topic);
