// The command line: subcommands of vcp58e for scripts and fleets of radios
// (read, write, verify, diff, show, export, import, fleet, ports, backups),
// built on the same link and data file code as the screens.
#pragma once

// Exit codes of the subcommands.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;     // the command line was wrong
constexpr int kExitFile = 2;      // a file could not be read or written
constexpr int kExitLink = 3;      // no answer or a link error
constexpr int kExitModel = 4;     // wrong or missing model
constexpr int kExitMismatch = 5;  // the radio differs (verify, write's read-back, diff)

// The text of --help for the subcommands, exit codes included.
extern const char kCommandLineHelp[];

// Whether the word starts a subcommand (the screens' words "hexvue" and
// "vexil" are none).
bool IsSubcommand(const char* word);
// Runs the subcommand argv[1] with its arguments; the exit code.
int RunCommandLine(int argc, char** argv);
