/*
 * Parses the words after the subcommand into CliOptions and checks them against the subcommand's
 * row in kSubcommands. It then sets up the shared state the screens would otherwise prepare, and
 * runs the subcommand's function. show, export, import, diff, ports and backups are implemented
 * here; read, write, verify and fleet are reached only through the table. Results go to standard
 * output through WriteOut or Say, and errors go to standard error through Complain. Each function
 * returns one of the kExit codes, which RunCommandLine passes back to its caller.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli_common.h"
#include "core/backups.h"
#include "core/program.h"
#include "core/radio_image.h"
#include "edit/image_fields.h"
#include "files/data_files.h"
#include "help/printing.h"
#include "link/serial_link.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/port_finder.h"

const char kCommandLineHelp[] =
    "Subcommands (for scripts and for programming many radios):\n"
    "  vcp58e read [--port DEV] [--json] [--quiet] FILE\n"
    "      reads the radio and saves its memory in the data file FILE\n"
    "  vcp58e write [--port DEV] [--no-verify] [--force] [--json] [--quiet] FILE\n"
    "      identifies the radio (a wrong or missing model is refused unless\n"
    "      --force), keeps the radio's memory as a backup, writes FILE, reads\n"
    "      it back and compares (--no-verify skips the read-back)\n"
    "  vcp58e verify [--port DEV] [--json] [--quiet] FILE\n"
    "      reads the radio and compares it with FILE\n"
    "  vcp58e diff [--port DEV] [--json] A B\n"
    "      every difference between two data files, one a line; the word\n"
    "      radio for A or B reads the radio instead\n"
    "  vcp58e show FILE        the edit data report of FILE as text\n"
    "  vcp58e export [--csv] FILE\n"
    "      FILE as text, one field a line (--csv: the channel table only)\n"
    "  vcp58e import [--base FILE] TEXT -o FILE\n"
    "      text or CSV back into a data file (a CSV changes only the channel\n"
    "      table of --base, by default the New data); TEXT - reads standard\n"
    "      input; bad input names the line and field and writes nothing\n"
    "  vcp58e fleet [--port DEV]... [--log LOG.csv] [--force] [--json] FILE\n"
    "      programs radio after radio with the verified write: one --port\n"
    "      prompts for each radio, several --port program side by side; one\n"
    "      CSV line per radio in LOG.csv; a summary at the end\n"
    "  vcp58e ports            the serial ports, their drivers and access\n"
    "  vcp58e backups          the kept radio memories, newest first\n"
    "\n"
    "  --port DEV   the radio's serial device (else VCP58E_COM1, else /dev/ttyS0)\n"
    "  --json       one JSON object with the result instead of text\n"
    "  --quiet      no progress bar (it is drawn only on a terminal anyway)\n"
    "\n"
    "Every memory read from a radio, and the radio's memory before each\n"
    "write, is kept in $VCP58E_HOME/backups/ (MODEL-DATE-TIME-REASON.U1T).\n"
    "\n"
    "Exit codes: 0 success; 1 usage; 2 file error; 3 no answer or link error;\n"
    "4 wrong or missing model; 5 verify mismatch (diff: the files differ).\n";

namespace {

// One row of kSubcommands. minArgs and maxArgs bound the count of words that are not options, and
// they are checked only after every option has been read. usage is the line UsageError prints.
struct Subcommand {
    const char* name;
    int (*run)(const CliOptions&);
    int minArgs, maxArgs;
    const char* usage;
};

// ------------------------------------------------------------ show, export

std::string* reportText = nullptr;
// A report sink is a plain function pointer and cannot capture, so reportText routes each byte
// into the string of the CommandShow call that set it. It must be set before SetReportSink and is
// null outside that call.
void CollectReport(uint8_t c) { reportText->push_back(static_cast<char>(c)); }

// Loads the file into the shared image the way a load from the screens would. It also sets
// currentFileName, which the printed report draws on.
int CommandShow(const CliOptions& o) {
    uint8_t image[kImageSize];
    if (!ReadDataFileOrComplain(o.args[0], image)) return kExitFile;
    TakeLoadedImage(image, kImageSize);
    // Keeps only the part after the last '/': "data/a.U1T" gives "a.U1T". With no '/', rfind gives
    // npos and npos + 1 wraps to 0, so the whole name stays. snprintf cuts a longer name to the
    // buffer's size.
    std::string base = o.args[0].substr(o.args[0].rfind('/') + 1);
    std::snprintf(currentFileName, sizeof currentFileName, "%s", base.c_str());
    // The printed report, with its line ends (LF CR) and form feed made
    // plain text.
    std::string raw;
    reportText = &raw;
    SetReportSink(CollectReport);
    PrintEditData();
    SetReportSink(nullptr);
    reportText = nullptr;
    std::string text;
    // Drops every CR and form feed, so the LF CR line ends become plain LF and page breaks vanish.
    for (char c : raw)
        if (c != '\r' && c != '\f') text.push_back(c);
    WriteOut(text);
    return kExitOk;
}

int CommandExport(const CliOptions& o) {
    uint8_t image[kImageSize];
    if (!ReadDataFileOrComplain(o.args[0], image)) return kExitFile;
    WriteOut(o.csv ? ExportChannelCsv(image) : ExportImageText(image));
    return kExitOk;
}

// The image starts as the New data or the --base file, so text that names only some fields, such
// as a channel CSV, leaves the rest unchanged. The output file is written only after the whole
// text has imported.
int CommandImport(const CliOptions& o) {
    if (o.output.empty()) {
        Complain("vcp58e import: the data file to write is missing: add -o FILE");
        return kExitUsage;
    }
    uint8_t image[kImageSize];
    if (o.base.empty())
        NewDataImage(image);
    else if (!ReadDataFileOrComplain(o.base, image))
        return kExitFile;
    std::string text;
    const std::string& in = o.args[0];
    // "-" gets here as a word only because the option parser treats one-character words as
    // arguments. Each line read gets its "\n" back before it is appended.
    if (in == "-") {
        std::string line;
        while (ReadInputLine(&line)) text += line + "\n";
    } else {
        uint8_t buf[65536];
        size_t got = 0;
        FileStatus st = ReadFileBytes(in, buf, sizeof buf, &got);
        if (!st.ok) {
            Complain("cannot read " + in + ": check the name and that you may read it");
            return kExitFile;
        }
        // A read that fills the buffer may have been cut short, so input of 65536 bytes or more is
        // refused. 65535 bytes is the largest text accepted.
        if (got == sizeof buf) {
            Complain(in + " is too large for a data file's text");
            return kExitFile;
        }
        text.assign(reinterpret_cast<const char*>(buf), got);
    }
    std::string error;
    if (!ImportImageText(text, image, &error)) {
        Complain(in + ": " + error + "; nothing written");
        return kExitFile;
    }
    if (WriteDataFile(o.output, image, &error) != kExitOk) {
        Complain(error);
        return kExitFile;
    }
    return kExitOk;
}

// -------------------------------------------------------------------- diff

int CommandDiff(const CliOptions& o) {
    // A and B are read in order, and the first one that fails ends the command with its code; the
    // second is then never read.
    uint8_t images[2][kImageSize];
    for (int i = 0; i < 2; i++) {
        std::string error;
        int r = o.args[static_cast<size_t>(i)] == "radio"
                    ? ReadRadioForDiff(o, images[i], &error)
                    : ReadDataFile(o.args[static_cast<size_t>(i)], images[i], &error);
        if (r != kExitOk) {
            // With --json a failure is also written as an object on standard output, so a script
            // parsing the output still gets a result. The message still goes to standard error.
            if (o.json) {
                JsonOut j;
                j.Add("command", "diff");
                j.Add("result", "error");
                j.Add("exit", r);
                j.Add("error", error);
                WriteOut(j.Text() + "\n");
            }
            Complain(error);
            return r;
        }
    }
    std::vector<std::string> lines = DiffImages(images[0], images[1]);
    if (o.json) {
        JsonOut j;
        j.Add("command", "diff");
        j.Add("result", lines.empty() ? "same" : "different");
        j.Add("exit", lines.empty() ? kExitOk : kExitMismatch);
        j.AddList("differences", lines);
        WriteOut(j.Text() + "\n");
    } else {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        WriteOut(out);
    }
    // The exit is 0 when DiffImages returns no lines and kExitMismatch otherwise, the same value
    // as the JSON "exit" field.
    return lines.empty() ? kExitOk : kExitMismatch;
}

// -------------------------------------------------------- ports, backups

int CommandPorts(const CliOptions&) {
    std::vector<SerialPortInfo> ports = FindSerialPorts();
    if (ports.empty()) {
        Say("No serial ports found. Plug in the programming cable; a USB cable shows up as /dev/ttyUSB* "
            "or /dev/ttyACM*.");
        return kExitOk;
    }
    std::string out;
    // Each line is the device, then whatever is known about it: "USB vendor:product", then
    // manufacturer and product, then ", chip" and " (driver D)". Each part appears only when
    // non-empty, and the access mark always comes last.
    for (const SerialPortInfo& p : ports) {
        out += p.device;
        std::string about;
        if (!p.vendorId.empty()) about += "USB " + p.vendorId + ":" + p.productId;
        if (!p.manufacturer.empty() || !p.product.empty())
            about += (about.empty() ? "" : " ") + p.manufacturer + (p.manufacturer.empty() ? "" : " ") + p.product;
        if (!p.chip.empty()) about += (about.empty() ? "" : ", ") + p.chip;
        if (!p.driver.empty()) about += " (driver " + p.driver + ")";
        if (!about.empty()) out += "  " + about;
        if (p.accessible)
            out += "  [ok]";
        else
            out += "  [no access: join the group " + p.group + " (sudo usermod -aG " + p.group +
                   " $USER), then log in again]";
        out += "\n";
    }
    WriteOut(out);
    return kExitOk;
}

// One line per entry, in the order ListBackups returns them: time, model, reason, then the full
// path under BackupFolder().
int CommandBackups(const CliOptions&) {
    std::vector<BackupEntry> list = ListBackups();
    if (list.empty()) {
        Say("No backups yet in " + BackupFolder() + ".");
        return kExitOk;
    }
    std::string out;
    for (const BackupEntry& e : list)
        out += e.time + "  " + e.model + "  " + e.reason + "  " + BackupFolder() + "/" + e.name + "\n";
    WriteOut(out);
    return kExitOk;
}

// FindSubcommand searches this table by exact name. The argument bounds given here are the ones
// RunCommandLine enforces.
const Subcommand kSubcommands[] = {
    {"read", CommandRead, 1, 1, "vcp58e read [--port DEV] [--json] [--quiet] FILE"},
    {"write", CommandWrite, 1, 1, "vcp58e write [--port DEV] [--no-verify] [--force] [--json] [--quiet] FILE"},
    {"verify", CommandVerify, 1, 1, "vcp58e verify [--port DEV] [--json] [--quiet] FILE"},
    {"diff", CommandDiff, 2, 2, "vcp58e diff [--port DEV] [--json] A B   (A, B: data files or the word radio)"},
    {"show", CommandShow, 1, 1, "vcp58e show FILE"},
    {"export", CommandExport, 1, 1, "vcp58e export [--csv] FILE"},
    {"import", CommandImport, 1, 1, "vcp58e import [--base FILE] TEXT -o FILE"},
    {"fleet", CommandFleet, 1, 1, "vcp58e fleet [--port DEV]... [--log LOG.csv] [--force] [--json] FILE"},
    {"ports", CommandPorts, 0, 0, "vcp58e ports"},
    {"backups", CommandBackups, 0, 0, "vcp58e backups"},
};

const Subcommand* FindSubcommand(const char* word) {
    for (const Subcommand& s : kSubcommands)
        if (std::strcmp(s.name, word) == 0) return &s;
    return nullptr;
}

// Writes the subcommand name, the problem and the usage line to standard error, and always returns
// kExitUsage.
int UsageError(const Subcommand& s, const std::string& what) {
    Complain(std::string(s.name) + ": " + what + "\nUsage: " + s.usage + "\nSee vcp58e --help.");
    return kExitUsage;
}

}  // namespace

bool IsSubcommand(const char* word) { return FindSubcommand(word) != nullptr; }

int RunCommandLine(int argc, char** argv) {
    // With no word, or a word that is not in the table, it returns kExitUsage at once and prints
    // nothing.
    const Subcommand* s = argc > 1 ? FindSubcommand(argv[1]) : nullptr;
    if (s == nullptr) return kExitUsage;
    CliOptions o;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        // Takes the next word as the option's value and moves i past it, so the loop does not read
        // that word again. It returns false when the option is the last word.
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        std::string v;
        // A repeated --port adds another port, keeping their order. A repeated --base, -o or --log
        // keeps only the last value.
        if (a == "--port") {
            if (!value(&v)) return UsageError(*s, "--port needs a device");
            o.ports.push_back(v);
        } else if (a == "--json")
            o.json = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--force")
            o.force = true;
        else if (a == "--no-verify")
            o.noVerify = true;
        else if (a == "--csv")
            o.csv = true;
        else if (a == "--base") {
            if (!value(&o.base)) return UsageError(*s, "--base needs a data file");
        } else if (a == "-o" || a == "--output") {
            if (!value(&o.output)) return UsageError(*s, "-o needs a file name");
        } else if (a == "--log") {
            if (!value(&o.log)) return UsageError(*s, "--log needs a file name");
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(*s, "unknown option " + a);
        } else {
            o.args.push_back(a);
        }
    }
    // Two examples: "diff a.U1T" has one argument against minArgs 2, and "ports x" has one against
    // maxArgs 0.
    if (static_cast<int>(o.args.size()) < s->minArgs) return UsageError(*s, "a file name is missing");
    if (static_cast<int>(o.args.size()) > s->maxArgs) return UsageError(*s, "too many arguments");
    // Every subcommand except fleet refuses a second --port with a usage error.
    if (o.ports.size() > 1 && std::strcmp(s->name, "fleet") != 0)
        return UsageError(*s, "only fleet takes more than one --port");
    // What the screens set up at start-up that the shared code relies on.
    BuildNumberTexts();
    std::strcpy(dataFileExt, ".U1T");
    ClearRadioImage();
    InstallLinkTickHook();
    // The subcommand runs only after the options have passed every check and this set-up is done.
    // A usage error therefore leaves all the shared state untouched.
    return s->run(o);
}
