// vcp58e: the program on the terminal it was started from, or one of its
// subcommands for scripts (vcp58e read, write, verify ...).
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/batch_host.h"
#include "platform/host.h"
#include "platform/terminal_host.h"

namespace {

// Printed for --help ahead of kCommandLineHelp and kSettings, in that order.
const char kUsage[] =
    "Usage: vcp58e [hexvue] [vexil]\n"
    "       vcp58e SUBCOMMAND [OPTIONS] ...\n"
    "Programming software for the LR-150/LR-450 hand-held radios.\n"
    "\n"
    "Without a subcommand the full-screen program starts:\n"
    "  hexvue     adds the memory map editor to the Program menu\n"
    "  vexil      adds the RF frequency table and radio function\n"
    "  --help     shows this text\n"
    "  --version  shows the version\n"
    "\n";

const char kSettings[] =
    "\n"
    "Settings come from the environment: VCP58E_HOME, VCP58E_DRIVE_A..Z,\n"
    "VCP58E_COM1, VCP58E_COM2, VCP58E_PRINTER, VCP58E_MONO, and\n"
    "  VCP58E_COLORS  forces the colours: 24bit, 256, 16 or mono (otherwise\n"
    "                 chosen from COLORTERM, TERM and the terminal's answers)\n"
    "  VCP58E_TRACE   a file that gets every byte sent to and received from\n"
    "                 the radio, with its direction and the time in ms\n"
    "  VCP58E_SYSFS_ROOT  a folder standing for / when \"vcp58e ports\" looks\n"
    "                 into sys/ and dev/ (for tests; unset: the real ones)\n"
    "Exit status: 0 when left through F3, 1 when the terminal cannot be used.\n"
    "Settings, keys and files are described in the manual page: man vcp58e\n";

const char kVersion[] = "vcp58e 2.00 (release 12/01/1997)\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        // Any argument, not only the first, can be --help or --version, and the first of them wins
        // before subcommands are looked at. For example, "vcp58e read --help" prints the usage and
        // exits 0.
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs(kCommandLineHelp, stdout);
            std::fputs(kSettings, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kVersion, stdout);
            return 0;
        }
    }
    // Only the first argument selects a subcommand. The batch host is installed first, so the link
    // code runs without screen or keys, and the exit status is RunCommandLine's.
    if (argc > 1 && IsSubcommand(argv[1])) {
        static BatchHost batch;
        SetHost(&batch);
        return RunCommandLine(argc, argv);
    }
    // The terminal is opened before it becomes the host; if opening fails, 1 is returned with no
    // host installed. After the full-screen program returns, the terminal is closed and the status
    // is 0.
    static TerminalHost terminal;
    if (!terminal.Open()) return 1;
    SetHost(&terminal);
    RunProgram(argc, argv);
    terminal.Close();
    return 0;
}
