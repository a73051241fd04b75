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
    "VCP58E_COM1, VCP58E_COM2, VCP58E_PRINTER, VCP58E_MONO (see the guide).\n"
    "VCP58E_TRACE=FILE appends every byte sent to and received from the radio\n"
    "to FILE, with its direction and the time in milliseconds.\n";

const char kVersion[] = "vcp58e 2.00 (release 12/01/1997)\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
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
    if (argc > 1 && IsSubcommand(argv[1])) {
        static BatchHost batch;
        SetHost(&batch);
        return RunCommandLine(argc, argv);
    }
    static TerminalHost terminal;
    if (!terminal.Open()) return 1;
    SetHost(&terminal);
    RunProgram(argc, argv);
    terminal.Close();
    return 0;
}
