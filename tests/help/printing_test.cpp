/*
 * Checks the reports PrintReport sends to the printer, and how the printer is found and given up
 * on. VCP58E_PRINTER names either a file path or, after a leading '|', a command that receives the
 * report on its input. PrintTest points it at a file and reads back what arrived, comparing byte
 * for byte with lines built by Lines and Header. Keys for the confirmation, error and completion
 * dialogs are queued before each PrintReport call. The stalled-printer tests shorten the printer
 * time limit so that an unread FIFO or an endless command is given up within the test's bounds,
 * and they check that child processes are ended.
 */
#include "help/printing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include "core/radio_image.h"
#include "help_fixture.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "ui/dialogs.h"

namespace {

// Report lines end with LF then CR.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n\r";
    return s;
}

// Gives indent spaces followed by count dashes; for example, Dashes(2, 64) is 66 characters.
std::string Dashes(int indent, int count) { return std::string(indent, ' ') + std::string(count, '-'); }

// Builds the seven header lines of each page: the heading, "Page : n" from column 65, the date
// line from column 48, the model name and the file name set in SetUp. The default date string is
// one of the DateLines cases.
std::string Header(int page, const std::string& model, const std::string& date = "Dec. 1 1997\t  2:05 PM") {
    return Lines({
        std::string(13, ' ') + "<< QUORVEL LR-150/450 Radio Programming Information >>",
        std::string(65, ' ') + "Page : " + std::to_string(page),
        "",
        std::string(48, ' ') + date,
        "",
        "  Model Name       : " + model,
        "  File Name        : VCP58E.810",
    });
}

struct PrintTest : HelpTest {
    std::string out;

    void SetUp() override {
        HelpTest::SetUp();
        // Printer output goes to a file in the temporary home, so each job can be read back whole.
        out = home.path + "/printer.out";
        setenv("VCP58E_PRINTER", out.c_str(), 1);
        std::memset(currentFileName, 0, sizeof currentFileName);
        std::strcpy(currentFileName, "VCP58E.810");
        // A radio as start-up leaves it: erased, then the new-data defaults.
        ClearRadioImage();
        SetNewData(0);
    }
    void TearDown() override {
        unsetenv("VCP58E_PRINTER");
        HelpTest::TearDown();
    }

    // The whole print job: Ok in the confirmation, a key after "Print Out
    // Complete."; what reached the printer.
    std::string Print(int kind, int topic = 0) {
        // The file is removed first, so what is read back belongs to this job alone.
        std::remove(out.c_str());
        // Enter accepts the confirmation and the second Enter answers the completion message. The
        // script must then be empty, showing that both dialogs took their key.
        Press(key::Enter, key::Enter);
        PrintReport(93, kind, topic);
        EXPECT_TRUE(h.script.empty());
        return ReadWholeFile(out);
    }
};

// The report shows Radio Type 2 in the model name, channel 1 with its frequency and code select 2,
// and the TOT rows. Then a TOT time of 0 prints Off and turns the three dependent TOT rows into
// ***.
TEST_F(PrintTest, EditDataReport) {
    WorkImage[kRadioType2 + 1] = 'A';  // Radio Type 2 "A", then a 0 byte
    WorkImage[kRadioType2] = 0;
    const uint8_t freq[4] = {0x50, 0x62, 0x12, 0x46};  // 461.26250 MHz
    std::memcpy(WorkImage + kFreqTable, freq, 4);
    WorkImage[kChFreqNo] = 1;
    WorkImage[kChCodeSelect] = 2;
    WorkImage[kMoniKey] = 1;
    WorkImage[kTotResetTime] = 5;

    // These are the sections common to both prints: key assignment and the start of the optional
    // features.
    const std::string top = Header(1, "LR-450A") + Lines({
                                                       Dashes(1, 76),
                                                       "  Key Assignment",
                                                       Dashes(2, 64),
                                                       "  Moni Key                     :     Monitor Momentary",
                                                       Dashes(2, 64),
                                                       Dashes(1, 76),
                                                       "  Optional Feature",
                                                       Dashes(2, 64),
                                                   });
    // Four channel rows follow, and only channel 1 has data. The others are blank, padded to 79
    // columns, and the page ends with a form feed.
    const std::string channels = Lines({
                                     Dashes(2, 64),
                                     Dashes(1, 76),
                                     "  Channel",
                                     Dashes(2, 64),
                                     "  Ch Frequency  QT/DQT    QT/DQT",
                                     "  No           Select No  No.1  No.2  No.3  No.4  No.5  No.6  No.7  No.8  No.9",
                                     "   1 461.26250     2       94.8 107.2 118.8 131.8 146.2 162.2 D132N D311N D423N",
                                     "   2" + std::string(75, ' '),
                                     "   3" + std::string(75, ' '),
                                     "   4" + std::string(75, ' '),
                                     Dashes(2, 64),
                                     Dashes(1, 76),
                                 }) +
                                 "\f";

    EXPECT_EQ(Print(kReportEditData), top +
                                          Lines({
                                              "  Time Out Timer (TOT)         :      60 [second]",
                                              "  TOT Pre-Alert                :      55 [second]",
                                              "  TOT Rekey Time               :     Off",
                                              "  TOT Reset Time               :       5 [second]",
                                              "  Squelch Level                :     5",
                                          }) +
                                          channels);

    // With the TOT off, the other TOT values are not printed, only stars.
    WorkImage[kTotTime] = 0;
    EXPECT_EQ(Print(kReportEditData), top +
                                          Lines({
                                              "  Time Out Timer (TOT)         :     Off",
                                              "  TOT Pre-Alert                :     ***",
                                              "  TOT Rekey Time               :     ***",
                                              "  TOT Reset Time               :     ***",
                                              "  Squelch Level                :     5",
                                          }) +
                                          channels);
}

// Printing an erased image first writes defaults into it. The report lines match those defaults,
// and afterwards the image bytes hold 2, 11, 0, 0 and 5.
TEST_F(PrintTest, EditDataOfAnErasedImageGetsTheDefaults) {
    ClearRadioImage();
    std::string report = Print(kReportEditData);
    for (const char* line :
         {"  Moni Key                     :     Off\n\r", "  Time Out Timer (TOT)         :      60 [second]\n\r",
          "  TOT Pre-Alert                :      55 [second]\n\r", "  Squelch Level                :     5\n\r"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(WorkImage[kTotTime], 2);
    EXPECT_EQ(WorkImage[kTotPreAlert], 11);
    EXPECT_EQ(WorkImage[kTotRekeyTime], 0);
    EXPECT_EQ(WorkImage[kTotResetTime], 0);
    EXPECT_EQ(WorkImage[kSquelchLevel], 5);
}

// Tuning values come from TuningBlock. Battery and open squelch print as 255 minus the byte, for
// example 0x10 gives 239 and 200 gives 55, while high power 100 and low power 42 print as stored.
TEST_F(PrintTest, TuningReportShowsBatteryAndSquelchInverted) {
    const uint8_t tuning[7] = {0x10, 0x00, 200, 100, 7, 255, 42};  // image 0xF0..0xF6
    std::memcpy(TuningBlock, tuning, sizeof tuning);
    // modelIndex 1 with the type bytes 'T' and a space gives a model name that ends in that space.
    modelIndex = 1;
    WorkImage[kRadioType2 + 1] = 'T';
    WorkImage[kRadioType2] = ' ';
    EXPECT_EQ(Print(kReportTuningData), Header(1, "LR-150T ") +
                                            Lines({
                                                Dashes(1, 70),
                                                Dashes(6, 63),
                                                "      Tuning Mode",
                                                Dashes(6, 60),
                                                "      RF High Power               :       100",
                                                "      RF Low Power                :        42",
                                                "      Battery                     :       239",
                                                "      Squelch Level (Tight)       :       255",
                                                "      Squelch Level (Open)        :        55",
                                                "      QT Deviation                :         7",
                                                "      DQT Deviation               :       255",
                                                Dashes(6, 60),
                                                Dashes(1, 70),
                                            }) +
                                            "\f");
}

TEST_F(PrintTest, HelpTopicsFill55SlotsAPage) {
    // A zero byte at kRadioType2 + 1 leaves the model name with no suffix.
    WorkImage[kRadioType2 + 1] = 0;
    // A topic of 54 lines fills page 1 after the header, the title and a blank line. A 55th line
    // goes to page 2, which repeats the header with page 2 and the title.
    for (int lines : {54, 55}) {
        SCOPED_TRACE(lines);
        ASSERT_EQ(Load(HelpFileBytes(2, {{0, HelpTopicBytes("General Help", lines)}})), 0);
        std::string expected = Header(1, "LR-450") + Lines({"        General Help", ""});
        for (int i = 1; i <= 54; i++) expected += Lines({"line " + std::to_string(i)});
        expected += "\f";
        if (lines == 55) expected += Header(2, "LR-450") + Lines({"        General Help", "", "line 55"}) + "\f";
        EXPECT_EQ(Print(kReportHelpTopic, 0), expected);
    }
}

// Month names are abbreviated with a period, except May, which is padded with a space instead.
// Hours print on a 12-hour clock, with hour 0 as 0 AM and hour 12 as 12 PM; for example, 14:05
// gives 2:05 PM and 23:59 gives 11:59 PM.
TEST_F(PrintTest, DateLines) {
    struct Case {
        LocalTime t;
        const char* line;
    };
    const Case cases[] = {
        {{1997, 12, 1, 14, 5, 7}, "Dec. 1 1997\t  2:05 PM"},   {{1998, 1, 2, 0, 30, 0}, "Jan. 2 1998\t  0:30 AM"},
        {{1998, 6, 15, 12, 30, 0}, "Jun. 15 1998\t 12:30 PM"}, {{1999, 5, 7, 23, 59, 0}, "May  7 1999\t 11:59 PM"},
        {{2024, 11, 30, 11, 0, 0}, "Nov. 30 2024\t 11:00 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::remove(out.c_str());
        h.now = c.t;
        // A job is begun and ended around the header alone, so the file holds exactly the seven
        // header lines. PrinterEndJob returning true means the job was delivered.
        PrinterBeginJob();
        PrintPageHeader(1, "LR-150/450");
        ASSERT_TRUE(PrinterEndJob());
        EXPECT_EQ(ReadWholeFile(out), Header(1, "LR-450", c.line));
    }
}

// Covers each way out of the print dialog. c cancels with KeyC and restores the screen, and Esc
// leaves KeyEsc without restoring it. A finished print gives KeyHandled when activeHotKey is 5 and
// KeyEsc otherwise, restoring the screen in both cases, and slots 93 to 95 are freed every time.
TEST_F(PrintTest, DialogEndings) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        int hotKey;
        bool printed;
        int16_t lastKey;
        bool restored;
    };
    const Case cases[] = {
        {"Cancel", {key::Char('c')}, 5, false, KeyC, true},
        {"Esc", {key::Esc}, 5, false, KeyEsc, false},
        {"printed from F5", {key::Enter, key::Enter}, 5, true, KeyHandled, true},
        {"printed otherwise", {key::Enter, key::Enter}, 0, true, KeyEsc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(out.c_str());
        std::memset(h.video, 0, sizeof h.video);
        PutTextDirect(25, 10, "the screen of F5");
        activeHotKey = static_cast<uint8_t>(c.hotKey);
        for (KeyEvent k : c.keys) Press(k);
        PrintReport(93, kReportEditData, 0);
        EXPECT_EQ(access(out.c_str(), F_OK) == 0, c.printed);
        EXPECT_EQ(lastKey, c.lastKey);
        EXPECT_EQ(h.Text(25, 10, 16) == "the screen of F5", c.restored);
        for (int level : {93, 94, 95}) EXPECT_FALSE(SlotOccupied(level)) << level;
    }
}

// A host on which something happens at the first beep.
struct BeepHookHost : ScriptedHost {
    // Runs once: onBeep is cleared before it is called, so a beep inside it cannot run it again.
    std::function<void()> onBeep;
    void Speaker(bool on) override {
        if (on && onBeep) {
            auto f = onBeep;
            onBeep = nullptr;
            f();
        }
        ScriptedHost::Speaker(on);
    }
};

// The printer is not ready at first because the spool folder does not exist. The folder is made at
// the first beep, which comes with "Printer not ready.", so the second Enter, answering that error
// dialog, finds the printer ready.
TEST_F(PrintTest, PrinterNotReadyThenReady) {
    BeepHookHost hh;
    SetHost(&hh);
    const std::string dir = home.path + "/spool";
    out = dir + "/printer.out";
    setenv("VCP58E_PRINTER", out.c_str(), 1);
    EXPECT_FALSE(PrinterReady());
    // The printer comes on line while "Printer not ready." is up.
    hh.onBeep = [&] { mkdir(dir.c_str(), 0755); };
    for (KeyEvent k : {key::Enter, key::Enter, key::Enter}) hh.Key(k.ch, k.scan);
    PrintReport(93, kReportTuningData, 0);
    EXPECT_EQ(hh.beeps, 3);  // two for "Printer not ready.", one for "Print Out Complete."
    // The output starts with the header's 13 spaces and <<, showing the report went out after the
    // retry.
    EXPECT_EQ(ReadWholeFile(out).substr(0, 15), std::string(13, ' ') + "<<");
    EXPECT_TRUE(hh.script.empty());

    // Cancel in the error dialog prints nothing.
    std::remove(out.c_str());
    // With the folder gone again, Enter then c cancel at the error dialog: two beeps, no output,
    // and the folder is not made.
    rmdir(dir.c_str());
    for (KeyEvent k : {key::Enter, key::Char('c')}) hh.Key(k.ch, k.scan);
    hh.beeps = 0;
    PrintReport(93, kReportTuningData, 0);
    EXPECT_EQ(hh.beeps, 2);
    EXPECT_FALSE(DirectoryExists(dir));
    SetHost(&h);
}

// A leading '|' makes the rest a command, and spaces before it are allowed; an empty or unknown
// command is not ready. Without '|' the setting is a file path, ready when the file can be made,
// but not when its folder is missing or the path is itself a folder.
TEST_F(PrintTest, PrinterReadiness) {
    struct Case {
        std::string setting;
        bool ready;
    };
    const Case cases[] = {
        {"|cat", true},
        {"|  cat -u >> " + home.path + "/x", true},
        {"|/bin/cat", true},
        {"|no-such-program-of-vcp58e", false},
        {"|", false},
        {home.path + "/new.out", true},
        {home.path + "/missing/x.out", false},
        {home.path, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("VCP58E_PRINTER", c.setting.c_str(), 1);
        EXPECT_EQ(PrinterReady(), c.ready);
    }
}

TEST_F(PrintTest, CommandPrinterGetsTheReportAsItsInput) {
    // The tuning report printed to a file is the reference, and the same report through '|cat >>'
    // must arrive byte for byte the same.
    const std::string viaPath = Print(kReportTuningData);
    ASSERT_FALSE(viaPath.empty());
    std::remove(out.c_str());

    // The report's text never reaches the command line.
    const std::string marker = home.path + "/pwned";
    // The topic's lines hold shell substitutions and quoting; if any of them reached a shell, the
    // marker file would exist.
    const std::string topic = std::string(1, '\0') + "Shell\r\n$(touch " + marker + ")\r\n`touch " + marker +
                              "`\r\n'; touch " + marker + "\r\n";
    ASSERT_EQ(Load(topic), 0);
    setenv("VCP58E_PRINTER", ("|cat >> '" + out + "'").c_str(), 1);
    EXPECT_EQ(Print(kReportTuningData), viaPath);
    std::remove(out.c_str());
    std::string help = Print(kReportHelpTopic, 0);
    // The substitution text arrives in the output as a plain report line.
    EXPECT_NE(help.find("\n\r$(touch " + marker + ")\n\r"), std::string::npos);
    EXPECT_EQ(access(marker.c_str(), F_OK), -1);

    // A command that fails has not printed: the error dialog comes up.
    setenv("VCP58E_PRINTER", "|cat > /dev/null; false", 1);
    // A command that exits nonzero counts as not ready even after reading all its input. Enter
    // confirms and c cancels the error dialog.
    Press(key::Enter, key::Char('c'));
    h.beeps = 0;
    PrintReport(93, kReportTuningData, 0);
    EXPECT_EQ(h.beeps, 2);  // "Printer not ready.", and no "Print Out Complete."
    EXPECT_TRUE(h.script.empty());
}

// A process that is gone within a moment (a killed process dies when it
// next runs; a zombie left to a container's init counts as gone).
bool ProcessGone(pid_t pid) {
    // Tries up to 200 times, 10 ms apart, for about two seconds in all.
    if (pid <= 0) return false;
    for (int i = 0; i < 200; i++) {
        // kill with signal 0 only probes. ESRCH means no such process, and any other failure is
        // not taken as gone.
        if (kill(pid, 0) != 0) return errno == ESRCH;
        std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
        size_t paren = stat.rfind(')');
        // The state letter follows ") " in /proc/<pid>/stat, and searching from the last ')' skips
        // a command name that holds parentheses. A Z there, or a stat file with no ')', counts as
        // gone.
        if (paren == std::string::npos || (paren + 2 < stat.size() && stat[paren + 2] == 'Z')) return true;
        usleep(10000);
    }
    return false;
}

pid_t PidIn(const std::string& file) {
    for (int i = 0; i < 200; i++) {
        std::string s = ReadWholeFile(file);
        // The file counts only once it ends in a newline, so a partly written pid is never parsed.
        // The result is -1 after about two seconds.
        if (!s.empty() && s.back() == '\n') return static_cast<pid_t>(std::stol(s));
        usleep(10000);
    }
    return -1;
}

int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

// Short hand-over limits for the stalled printers below.
struct StalledPrinterTest : PrintTest {
    void SetUp() override {
        PrintTest::SetUp();
        // 300 is a short printer time limit, and TearDown puts back 10000.
        SetPrinterTimeLimit(300);
    }
    void TearDown() override {
        SetPrinterTimeLimit(10000);
        PrintTest::TearDown();
    }
};

TEST_F(StalledPrinterTest, AFifoThatStopsReadingIsNotReadyInBoundedTime) {
    const std::string fifo = home.path + "/lp0";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The printer's side: open, never read; its buffer is already full.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::string chunk(4096, 'x');
    while (write(filler, chunk.data(), chunk.size()) > 0) {}
    close(filler);
    // Should the program hang in the write, the printer wakes up after a
    // while, so that the test fails instead of hanging.
    std::atomic<bool> finished{false};
    // Unless the test has finished, after about 15 s (300 × 50 ms) this thread drains the FIFO, so
    // a write stuck in the program could return.
    std::thread wake([&] {
        for (int i = 0; i < 300 && !finished; i++) usleep(50000);
        char buf[65536];
        while (!finished) {
            if (read(reader, buf, sizeof buf) <= 0) usleep(10000);
        }
    });
    setenv("VCP58E_PRINTER", fifo.c_str(), 1);
    EXPECT_TRUE(PrinterReady());
    auto t0 = std::chrono::steady_clock::now();
    Press(key::Enter, key::Char('c'));  // Ok to print; Cancel once not ready
    PrintReport(93, kReportTuningData, 0);
    const int64_t took = MsSince(t0);
    finished = true;
    wake.join();
    close(reader);
    // The whole dialog, time limit included, must end within 3000 ms.
    EXPECT_LT(took, 3000);
    EXPECT_EQ(h.beeps, 2);  // "Printer not ready.", no "Print Out Complete."
    EXPECT_TRUE(h.script.empty());

    // A FIFO whose reader has gone refuses at once, and the program lives on.
    setenv("VCP58E_PRINTER", fifo.c_str(), 1);
    // After close(reader) the FIFO has no reader, and readiness is refused without waiting.
    EXPECT_FALSE(PrinterReady());
}

// The reader closes after 100 ms without reading anything, while the job holds more than the FIFO
// can take. Ending the job must report failure rather than the process being killed by SIGPIPE.
TEST_F(StalledPrinterTest, AFifoWhoseReaderGoesMidReportDoesNotEndTheProgram) {
    const std::string fifo = home.path + "/lp0";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    setenv("VCP58E_PRINTER", fifo.c_str(), 1);
    PrinterBeginJob();
    for (int i = 0; i < 200000; i++) PrinterPutChar('x');
    std::thread gone([&] {
        usleep(100000);
        close(reader);
    });
    EXPECT_FALSE(PrinterEndJob());  // SIGPIPE would have ended the test run
    gone.join();
}

// Four commands that never finish on their own. Each job must fail within 3000 ms, and the process
// whose pid the command wrote must be gone, including one that ignores SIGTERM and a background
// sleep left behind.
TEST_F(StalledPrinterTest, ACommandThatDoesNotEndIsEndedAndNotReady) {
    const std::string pidFile = home.path + "/pid";
    const std::string cases[] = {
        "echo $$ > " + pidFile + "; exec sleep 100",                     // never reads, never ends
        "echo $$ > " + pidFile + "; exec yes",                           // busy, never reads
        "echo $$ > " + pidFile + "; trap '' TERM; while :; do :; done",  // ignores SIGTERM
        "sleep 100 & echo $! > " + pidFile + "; cat > /dev/null",        // leaves a process behind
    };
    for (const std::string& command : cases) {
        SCOPED_TRACE(command);
        std::remove(pidFile.c_str());
        setenv("VCP58E_PRINTER", ("|" + command).c_str(), 1);
        auto t0 = std::chrono::steady_clock::now();
        PrinterBeginJob();
        for (int i = 0; i < 100000; i++) PrinterPutChar('x');  // more than a pipe holds
        EXPECT_FALSE(PrinterEndJob());
        EXPECT_LT(MsSince(t0), 3000);
        // echo $$ writes the shell's pid, and exec keeps that pid for sleep or yes; in the last
        // case $! is the background sleep.
        pid_t pid = PidIn(pidFile);
        EXPECT_TRUE(ProcessGone(pid)) << pid;
        // Anything still alive is killed so it cannot outlive the test.
        if (!ProcessGone(pid) && pid > 0) kill(pid, SIGKILL);
    }

    // Through the print dialog: "Printer not ready." and no "Print Out Complete.".
    setenv("VCP58E_PRINTER", ("|echo $$ > " + pidFile + "; exec sleep 100").c_str(), 1);
    std::remove(pidFile.c_str());
    Press(key::Enter, key::Char('c'));
    h.beeps = 0;
    PrintReport(93, kReportTuningData, 0);
    EXPECT_EQ(h.beeps, 2);
    EXPECT_TRUE(h.script.empty());
    EXPECT_TRUE(ProcessGone(PidIn(pidFile)));
}

}  // namespace
