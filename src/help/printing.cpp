/*
 * Prints the help topics, the edit data and the tuning data as plain-text reports, one byte at a
 * time through ReportPut. ReportPut hands each byte to the sink set by SetReportSink or, with none
 * set, to the printer. PrintReport runs the dialogue: it asks for confirmation, checks the
 * printer, frames the report between PrinterBeginJob and PrinterEndJob, and offers a retry when
 * the printer is not ready or refuses the job. Every report starts with PrintPageHeader and is
 * built from PrintLine calls, whose first argument ends the line and whose second is the blanks
 * before the text. PrintEditData first writes defaults into erased bytes of WorkImage, so printing
 * changes the edit data itself.
 */
#include "help/printing.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/radio_image.h"
#include "edit/codes.h"
#include "help/help_viewer.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr char kSeriesName[] = "LR-150/450";
// Each help page has 55 slots: slot 0 holds the page header with the topic title, and the other 54
// hold one text line each.
constexpr int kHelpSlotsPerPage = 55;

const char* const kModelNames[2] = {"LR-450", "LR-150"};
constexpr char kOff[] = "Off";

// When set, receives every report byte in place of the printer.
void (*reportSink)(uint8_t) = nullptr;

void ReportPut(uint8_t c) {
    if (reportSink)
        reportSink(c);
    else
        PrinterPutChar(c);
}

void PrintChars(const char* text, size_t n) {
    for (size_t i = 0; i < n; i++) ReportPut(static_cast<uint8_t>(text[i]));
}

void PrintBlanks(int n) {
    for (int i = 0; i < n; i++) ReportPut(' ');
}

void PrintDashes(int indent, int count) {
    PrintBlanks(indent);
    for (int i = 0; i < count; i++) ReportPut('-');
    PrintNewline();
}

// "Dec. 1 1997\t  2:05 PM": the hour on the 12-hour clock, the first hour
// after midnight as 0 AM.
void FormatDateLine(char* out, size_t size) {
    static const char* const months[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May ", "Jun.",
                                           "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    LocalTime t = host().Now();
    const char* month = t.month >= 1 && t.month <= 12 ? months[t.month - 1] : "";
    // 14:05 gives 2 PM, and 12 stays 12 and is PM; a month outside 1..12 prints as an empty
    // string.
    int hour = t.hour > 12 ? t.hour - 12 : t.hour;
    std::snprintf(out, size, "%s %d %d\t %2d:%02d %s", month, t.day, t.year, hour, t.minute,
                  t.hour >= 12 ? "PM" : "AM");
}

// ----------------------------------------------------------- edit data

void SectionTitle(const char* title) {
    PrintDashes(1, 76);
    PrintLine(1, 2, title);
    PrintDashes(2, 64);
}

void SectionClose() { PrintDashes(2, 64); }

// A label after 2 blanks, its value after 5.
void PrintValueLine(const char* label, const char* value) {
    PrintLine(0, 2, label);
    PrintLine(1, 5, value);
}

// "Off", or the seconds with their unit.
void PrintSeconds(const char* label, int seconds) {
    if (seconds == 0) {
        PrintValueLine(label, kOff);
        return;
    }
    char text[16];
    // "%3d" right-aligns the value, so 60 prints as " 60", followed by "[second]" after one blank.
    std::snprintf(text, sizeof text, "%3d", seconds);
    PrintLine(0, 2, label);
    PrintLine(0, 5, text);
    PrintLine(1, 1, "[second]");
}

// The defaults of an erased image, as the Optional Feature window writes them.
void ApplyFeatureDefaults() {
    uint8_t* w = WorkImage;
    // 0xFF marks an erased byte. The default 2 prints as 60 seconds and the pre-alert default 11
    // as 55; the three TOT bytes are filled only while the timer is on, matching the "***" lines.
    if (w[kTotTime] == 0xFF) w[kTotTime] = 2;
    if (w[kTotTime] != 0) {
        if (w[kTotPreAlert] == 0xFF) w[kTotPreAlert] = 11;
        if (w[kTotRekeyTime] == 0xFF) w[kTotRekeyTime] = 0;
        if (w[kTotResetTime] == 0xFF) w[kTotResetTime] = 0;
    }
    if (w[kSquelchLevel] == 0xFF) w[kSquelchLevel] = 5;
}

void PrintChannel(int c) {
    char text[16];
    const bool hasFreq = ChannelHasFrequency(c);
    // The channel tables step by 2 bytes per channel. Frequency numbers start at 1, so entry
    // freqNo - 1 is the one formatted.
    const int freqNo = WorkImage[kChFreqNo + 2 * c];
    std::snprintf(text, sizeof text, "%2d", c + 1);
    PrintLine(0, 2, text);
    // A number beyond the table (foreign data) names no frequency.
    if (hasFreq && freqNo <= kFreqEntries)
        FormatFrequency(freqNo - 1, text);
    else
        std::snprintf(text, sizeof text, "%9s", "");
    PrintLine(0, 1, text);
    PrintLine(0, 1, "");
    const int select = WorkImage[kChCodeSelect + 2 * c];
    // An erased select byte, or a channel without a frequency, leaves two blanks so the columns
    // stay aligned.
    if (hasFreq && select != 0xFF)
        std::snprintf(text, sizeof text, "%2d", select);
    else
        std::snprintf(text, sizeof text, "  ");
    PrintLine(0, 3, text);
    PrintLine(0, 4, " ");
    // One column per code of the channel, each after one blank.
    for (int k = 0; k < kCodesPerChannel; k++) {
        FormatCode(c, k, text);
        PrintLine(0, 1, text);
    }
    PrintNewline();
}

// ----------------------------------------------------------- the dialogue

const char* const kConfirmTexts[3] = {"Help file print out.", "Edit data print out.", "Tuning data print out."};
const char* const kPrintingTexts[3] = {"the HELP file.", "the edit data.", "the tuning data."};

}  // namespace

bool PrinterReady() { return PrinterOnline(); }

void SetReportSink(void (*sink)(uint8_t)) { reportSink = sink; }

void PrintLine(int lineEnd, int indent, const char* text) {
    PrintBlanks(indent);
    size_t n = 0;
    while (text[n] && text[n] != '\n') n++;
    PrintChars(text, n);
    if (lineEnd) PrintNewline();
}

void PrintNewline() {
    // LF comes before CR.
    ReportPut('\n');
    ReportPut('\r');
}

void PrintFormFeed() { ReportPut('\f'); }

void PrintPageHeader(int page, const char* series) {
    char text[96];
    std::snprintf(text, sizeof text, "<< QUORVEL %s Radio Programming Information >>", series);
    PrintLine(1, 13, text);
    std::snprintf(text, sizeof text, "Page : %d", page);
    PrintLine(1, 65, text);
    PrintNewline();
    FormatDateLine(text, sizeof text);
    PrintLine(1, 48, text);
    PrintNewline();

    // The model name followed by the Radio Type 2 characters (0xD1, then
    // 0xD0); a 0 byte ends them.
    char model[16] = "";
    std::snprintf(model, sizeof model, "%s", modelIndex < 2 ? kModelNames[modelIndex] : "");
    size_t n = std::strlen(model);
    // The byte at kRadioType2 + 1 comes first. A 0 there also skips the second byte, so the model
    // name prints alone; a 6-character name plus two bytes fits the 16-byte buffer.
    const uint8_t type2[2] = {WorkImage[kRadioType2 + 1], WorkImage[kRadioType2]};
    for (uint8_t ch : type2) {
        if (ch == 0) break;
        model[n++] = static_cast<char>(ch);
    }
    model[n] = '\0';
    PrintLine(0, 2, "Model Name       :");
    PrintLine(1, 1, model);
    PrintLine(0, 2, "File Name        :");
    PrintLine(1, 1, currentFileName);
}

void PrintEditData() {
    // This writes into WorkImage itself, so the defaults remain in the edit data after printing.
    ApplyFeatureDefaults();
    const uint8_t* w = WorkImage;
    PrintPageHeader(1, kSeriesName);

    SectionTitle("Key Assignment");
    static const char* const moniTexts[4] = {kOff, "Monitor Momentary", "Monitor Lock", "SQ Off Momentary"};
    const int moni = w[kMoniKey];
    // An erased byte (0xFF) prints as Off; values of 4 and above print as an empty value.
    PrintValueLine("Moni Key                     :", moni == 0xFF ? moniTexts[0] : moni < 4 ? moniTexts[moni] : "");
    SectionClose();

    SectionTitle("Optional Feature");
    const bool timerOn = w[kTotTime] != 0;
    // Stored in 30-second steps, so 2 prints 60; a stored 0 prints Off.
    PrintSeconds("Time Out Timer (TOT)         :", w[kTotTime] * 30);
    const char* const preAlert = "TOT Pre-Alert                :";
    const char* const rekey = "TOT Rekey Time               :";
    const char* const reset = "TOT Reset Time               :";
    if (timerOn) {
        // The pre-alert is stored in 5-second steps; rekey and reset are stored in whole seconds.
        PrintSeconds(preAlert, w[kTotPreAlert] * 5);
        PrintSeconds(rekey, w[kTotRekeyTime]);
        PrintSeconds(reset, w[kTotResetTime]);
    } else {
        // The three mean nothing while the timer is off.
        for (const char* label : {preAlert, rekey, reset}) PrintValueLine(label, "***");
    }
    char text[16];
    std::snprintf(text, sizeof text, "%1d", w[kSquelchLevel]);
    PrintValueLine("Squelch Level                :", text);
    SectionClose();

    SectionTitle("Channel");
    PrintLine(1, 2, "Ch Frequency  QT/DQT    QT/DQT");
    PrintLine(1, 2, "No           Select No  No.1  No.2  No.3  No.4  No.5  No.6  No.7  No.8  No.9");
    for (int c = 0; c < kChannels; c++) PrintChannel(c);
    SectionClose();
    PrintDashes(1, 76);
    PrintFormFeed();
}

void PrintTuningData() {
    PrintPageHeader(1, kSeriesName);
    PrintDashes(1, 70);
    PrintDashes(6, 63);
    PrintLine(1, 6, "Tuning Mode");
    PrintDashes(6, 60);
    // Battery and both squelch levels are kept inverted: the higher the
    // shown value, the lower the stored byte.
    struct Row {
        const char* label;
        int offset;
        bool inverted;
    };
    static const Row rows[7] = {
        {"RF High Power               :", kTuneRfHigh, false}, {"RF Low Power                :", kTuneRfLow, false},
        {"Battery                     :", kTuneBattery, true}, {"Squelch Level (Tight)       :", kTuneSqlTight, true},
        {"Squelch Level (Open)        :", kTuneSqlOpen, true}, {"QT Deviation                :", kTuneQtDev, false},
        {"DQT Deviation               :", kTuneDqtDev, false},
    };
    for (const Row& r : rows) {
        // Tuning offsets count from the start of the image and TuningBlock begins at kWorkSize, so
        // the difference indexes the block.
        int v = TuningBlock[r.offset - kWorkSize];
        char text[8];
        // For an inverted row, a stored 200 prints as 55.
        std::snprintf(text, sizeof text, "%3d", r.inverted ? 255 - v : v);
        PrintLine(0, 6, r.label);
        PrintLine(1, 7, text);
    }
    PrintDashes(6, 60);
    PrintDashes(1, 70);
    PrintFormFeed();
}

void PrintHelpTopic(int topic) {
    const int total = HelpTextLines(topic);
    const char* title = topic >= 0 && topic < helpTopicCount ? helpTopics[topic].title : "";
    HelpLine line = {0, 0};
    int printed = 0;
    // j counts slots across pages. With 60 text lines, page 1 prints 54 lines at j 1..54, page 2's
    // header is j 55, and the loop breaks at j 62 after six more lines.
    for (int j = 0;; j++) {
        if (j % kHelpSlotsPerPage == 0) {
            PrintPageHeader(j / kHelpSlotsPerPage + 1, kSeriesName);
            PrintLine(1, 8, title);
            PrintNewline();
        } else {
            if (printed == total) break;
            // The first line is found by its index and each later one from the line before. A line
            // not found still prints as an empty line and counts, so the page layout holds.
            bool found = printed == 0 ? FindHelpLine(topic, 0, &line) : NextHelpLine(line, &line);
            if (found) PrintChars(reinterpret_cast<const char*>(helpBuffer) + line.start, line.length);
            PrintNewline();
            printed++;
        }
        // With exactly 54 lines, the form feed at j 54 ends the report and the return skips a
        // second one.
        if (j % kHelpSlotsPerPage == kHelpSlotsPerPage - 1) {
            PrintFormFeed();
            if (printed == total) return;
        }
    }
    // Reached when the text ends mid-page; a topic with no lines prints a header page alone.
    PrintFormFeed();
}

void PrintReport(int level, int kind, int topic) {
    // kind indexes the text arrays, so values outside the range print nothing.
    if (kind < kReportHelpTopic || kind > kReportTuningData) return;
    SaveScreen(level);
    int ok = ConfirmBox(level + 1, colWindow, kConfirmTexts[kind], "", 1);
    // An answer of 1 means print, or try again after an error.
    while (ok == 1) {
        if (PrinterReady()) {
            // The screen under the notice is saved at level + 1 and drawn back whether the job
            // succeeds or fails.
            SaveScreen(level + 1);
            NoticeBox("Please wait for printing", kPrintingTexts[kind]);
            PrinterBeginJob();
            if (kind == kReportHelpTopic)
                PrintHelpTopic(topic);
            else if (kind == kReportEditData)
                PrintEditData();
            else
                PrintTuningData();
            // The hand-over can take a while: the notice is seen meanwhile.
            host().Present();
            if (PrinterEndJob()) {
                // Only the edit-data report sets lastKey: KeyHandled when the print hot key
                // started it, KeyEsc otherwise.
                if (kind == kReportEditData) lastKey = activeHotKey == kHotKeyPrint ? KeyHandled : KeyEsc;
                MessageBox("Print Out Complete.", "Press any key.");
                ShowScreen(level + 1);
                break;
            }
            // The printer refused the report: offered again like a printer
            // that is not ready, rather than reported as printed.
            ShowScreen(level + 1);
        }
        Beep(2);
        ok = ConfirmBox(level + 1, colError, "Error !!", "Printer not ready.", 1);
    }
    // KeyEsc leads back to the main screen, so the saved screen is dropped rather than drawn
    // again.
    if (lastKey == KeyEsc)
        DiscardScreen(level);
    else
        ShowScreen(level);
}
