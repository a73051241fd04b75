// lrsim: plays an LR-150 or LR-450 radio at the far end of a pseudo-terminal
// (or of a real serial device), so the programming tool can be run and
// tested without a radio. The radio itself is the state machine of
// radio_sim.cpp; this file gives it a line, a clock, a log and a memory file.
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "radio_sim.h"

namespace {

const char kHelp[] =
    "Usage: lrsim [OPTION]...\n"
    "Plays an LR-150/LR-450 radio on a pseudo-terminal (or a serial device) for\n"
    "the programming tool: identification, \"PROGRAM\", block reads and writes,\n"
    "and the test and tuning commands.\n"
    "\n"
    "Line:\n"
    "  --link PATH           make PATH a symbolic link to the pseudo-terminal\n"
    "                        (set VCP58E_COM1=PATH for the tool); an existing\n"
    "                        symbolic link there is replaced, nothing else\n"
    "  --device PATH         serve a real serial device instead (9600 8N2)\n"
    "  --no-pacing           answer at once instead of at the line rate of 9600\n"
    "                        baud 8N2 (about 1.15 ms per byte, both ways)\n"
    "\n"
    "Memory:\n"
    "  --model 450|150       built-in memory of an LR-450 (default) or LR-150\n"
    "  --image FILE          take the 256-byte memory from FILE instead\n"
    "  --save FILE           write the memory to FILE on exit (also on SIGTERM,\n"
    "                        SIGINT and SIGHUP)\n"
    "  --asleep              start outside programming mode: only \"PROGRAM\"\n"
    "                        wakes the radio\n"
    "\n"
    "Log:\n"
    "  --log FILE            one line per command received, in hex and in\n"
    "                        words, e.g. \"R 00 20 08  read block 0x20\"\n"
    "\n"
    "Faults (blocks count the block reads and writes from 1, commands the test\n"
    "and tuning commands 'K' 'C' 'S' 'P' 'p' 'B' 'M' 'm' 'Q' 'D' from 1):\n"
    "  --silent              answer nothing at all\n"
    "  --program-reply BYTE  answer \"PROGRAM\" with BYTE instead of ACK (06)\n"
    "  --short-id N          send only N bytes of the ID (0 to 7)\n"
    "  --short-id-once N     the same for the first identification only\n"
    "  --id-code CODE        send CODE as the model code (5 characters, e.g.\n"
    "                        P0150 for a wrong model, P9999 for none; \"ff\"\n"
    "                        sends five 0xFF bytes)\n"
    "  --bad-address N       block read N echoes another address\n"
    "  --bad-command N       block read N answers with 'R' instead of 'W'\n"
    "  --no-ack N            block N gets no ACK\n"
    "  --wrong-ack N         block N gets another byte for ACK\n"
    "  --wrong-ack-byte BYTE that byte (default 15)\n"
    "  --silent-after N      answer nothing after block N\n"
    "  --drop-write N        block N, a write, is ACKed but its data is not kept\n"
    "  --delay MS            wait MS milliseconds before every answer\n"
    "  --program-delay MS    wait MS before the answer to \"PROGRAM\"\n"
    "  --entry-delay MS      wait MS before the answer to the test entry word\n"
    "  --no-entry-ack        do not answer the test entry word\n"
    "  --drop-ack N          do not answer test command N\n"
    "\n"
    "  --help                show this text and exit\n"
    "\n"
    "Numbers may be decimal or 0x hexadecimal; BYTE is hexadecimal. lrsim runs\n"
    "until it is stopped with SIGTERM, SIGINT or SIGHUP.\n";

constexpr int64_t kByteNs = 11LL * 1000000000LL / 9600;  // start, 8 data, 2 stop bits

volatile sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

int64_t NowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Options {
    const char* link = nullptr;
    const char* device = nullptr;
    const char* image = nullptr;
    const char* save = nullptr;
    const char* log = nullptr;
    lrsim::Model model = lrsim::Model::Lr450;
    bool asleep = false;
    bool pacing = true;
    lrsim::Faults faults;
};

[[noreturn]] void Usage(const char* message, const char* arg) {
    fprintf(stderr, "lrsim: %s%s%s\nTry 'lrsim --help'.\n", message, arg ? ": " : "", arg ? arg : "");
    exit(2);
}

Options ParseOptions(int argc, char** argv) {
    // The options of the line, the memory and the log; the fault options
    // (lrsim::kFaultOptions) follow them, numbered from kFault.
    enum { kLink = 1000, kDevice, kNoPacing, kModel, kImage, kSave, kAsleep, kLog, kHelpOption, kFault = 2000 };
    std::vector<option> longOptions = {
        {"link", required_argument, nullptr, kLink},    {"device", required_argument, nullptr, kDevice},
        {"no-pacing", no_argument, nullptr, kNoPacing}, {"model", required_argument, nullptr, kModel},
        {"image", required_argument, nullptr, kImage},  {"save", required_argument, nullptr, kSave},
        {"asleep", no_argument, nullptr, kAsleep},      {"log", required_argument, nullptr, kLog},
        {"help", no_argument, nullptr, kHelpOption},
    };
    for (int i = 0; i < lrsim::kFaultOptionCount; i++) {
        const lrsim::FaultOption& f = lrsim::kFaultOptions[i];
        longOptions.push_back({f.name, f.takesValue ? required_argument : no_argument, nullptr, kFault + i});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    Options o;
    int c;
    opterr = 0;
    while ((c = getopt_long(argc, argv, "", longOptions.data(), nullptr)) != -1) {
        switch (c) {
            case kLink: o.link = optarg; break;
            case kDevice: o.device = optarg; break;
            case kNoPacing: o.pacing = false; break;
            case kModel:
                if (strcmp(optarg, "450") == 0)
                    o.model = lrsim::Model::Lr450;
                else if (strcmp(optarg, "150") == 0)
                    o.model = lrsim::Model::Lr150;
                else
                    Usage("the model is 450 or 150", optarg);
                break;
            case kImage: o.image = optarg; break;
            case kSave: o.save = optarg; break;
            case kAsleep: o.asleep = true; break;
            case kLog: o.log = optarg; break;
            case kHelpOption: fputs(kHelp, stdout); exit(0);
            default:
                if (c >= kFault && c < kFault + lrsim::kFaultOptionCount) {
                    const char* name = lrsim::kFaultOptions[c - kFault].name;
                    if (const char* error = lrsim::SetFault(o.faults, name, optarg)) Usage(error, optarg);
                } else {
                    Usage("unknown option or missing argument", argv[optind - 1]);
                }
        }
    }
    if (optind < argc) Usage("unexpected argument", argv[optind]);
    if (o.link != nullptr && o.device != nullptr) Usage("--link and --device exclude each other", nullptr);
    return o;
}

[[noreturn]] void Fail(const char* what, const char* name) {
    fprintf(stderr, "lrsim: %s %s: %s\n", what, name ? name : "", strerror(errno));
    exit(1);
}

void LoadImage(const char* path, uint8_t* memory) {
    FILE* f = fopen(path, "rb");
    if (f == nullptr) Fail("cannot open", path);
    size_t got = fread(memory, 1, lrsim::kMemorySize, f);
    int extra = fgetc(f);
    fclose(f);
    if (got != static_cast<size_t>(lrsim::kMemorySize) || extra != EOF) {
        fprintf(stderr, "lrsim: %s: an image has exactly 256 bytes\n", path);
        exit(1);
    }
}

// Written whole: a temporary file beside it, then renamed over it.
bool SaveImage(const char* path, const uint8_t* memory) {
    std::string temp = std::string(path) + ".lrsim-tmp";
    FILE* f = fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = fwrite(memory, 1, lrsim::kMemorySize, f) == static_cast<size_t>(lrsim::kMemorySize);
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool SetLine(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// The pseudo-terminal: lrsim keeps the master and also holds the slave open,
// so that the master does not see a hang-up while the tool has the port
// closed. The slave starts raw, so nothing is echoed before the tool sets
// the line up.
int OpenPseudoTerminal(std::string& slaveName, int& slaveFd) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) Fail("cannot create a pseudo-terminal", nullptr);
    if (grantpt(master) != 0 || unlockpt(master) != 0) Fail("cannot unlock the pseudo-terminal", nullptr);
    const char* name = ptsname(master);
    if (name == nullptr) Fail("no pseudo-terminal name", nullptr);
    slaveName = name;
    slaveFd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd < 0 || !SetLine(slaveFd)) Fail("cannot set up", name);
    return master;
}

void MakeLink(const char* link, const std::string& target) {
    struct stat st;
    if (lstat(link, &st) == 0 && !S_ISLNK(st.st_mode)) {
        fprintf(stderr, "lrsim: %s exists and is not a symbolic link; not replaced\n", link);
        exit(1);
    }
    std::string temp = std::string(link) + ".lrsim-" + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0) Fail("cannot create", temp.c_str());
    if (rename(temp.c_str(), link) != 0) {
        unlink(temp.c_str());
        Fail("cannot create", link);
    }
}

// Removes the link only while it still points at this run's terminal.
void RemoveLink(const char* link, const std::string& target) {
    char buf[4096];
    ssize_t n = readlink(link, buf, sizeof buf - 1);
    if (n < 0) return;
    buf[n] = '\0';
    if (target == buf) unlink(link);
}

// Answers waiting to go out, byte by byte, each with the time it is due.
struct OutputQueue {
    static constexpr int kSize = 4096;
    uint8_t bytes[kSize];
    int64_t dueNs[kSize];
    int head = 0, count = 0;
    int64_t lastDueNs = 0;

    // The radio answers in order: an answer's delay starts when the command
    // has come in and the answer before it has gone out.
    void Add(int64_t arrivedNs, int64_t delayNs, const uint8_t* b, int n, int64_t pace) {
        int64_t due = (arrivedNs > lastDueNs + pace ? arrivedNs : lastDueNs + pace) + delayNs;
        for (int i = 0; i < n && count < kSize; i++, count++) {
            int at = (head + count) % kSize;
            bytes[at] = b[i];
            dueNs[at] = due;
            lastDueNs = due;
            due += pace;
        }
    }
    void Pop() {
        head = (head + 1) % kSize;
        count--;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options opt = ParseOptions(argc, argv);

    static lrsim::Radio radio;
    uint8_t memory[lrsim::kMemorySize];
    if (opt.image != nullptr)
        LoadImage(opt.image, memory);
    else
        lrsim::LoadBuiltinImage(memory, opt.model);
    radio.faults = opt.faults;
    lrsim::InitRadio(radio, memory, opt.asleep);

    FILE* log = nullptr;
    if (opt.log != nullptr) {
        log = fopen(opt.log, "w");
        if (log == nullptr) Fail("cannot open", opt.log);
    }

    // Stop signals are held back except while waiting, so none is lost.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    std::string lineName;
    int slaveFd = -1;
    int fd;
    if (opt.device != nullptr) {
        lineName = opt.device;
        fd = open(opt.device, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || !SetLine(fd)) Fail("cannot set up", opt.device);
    } else {
        fd = OpenPseudoTerminal(lineName, slaveFd);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (opt.link != nullptr) MakeLink(opt.link, lineName);

    uint8_t id[8];
    lrsim::RadioId(radio, id);
    printf("lrsim: radio %.5s on %s\n", reinterpret_cast<const char*>(id), lineName.c_str());
    fflush(stdout);

    static OutputQueue out;
    const int64_t pace = opt.pacing ? kByteNs : 0;
    // A pseudo-terminal moves bytes at once, where a line at 9600 baud takes
    // a character time for each. With pacing on, the PC's byte counts as
    // complete at the radio one character time after it came, and each
    // answer byte is handed over one character time after it started on the
    // line. A real device has these times of its own.
    const int64_t lineTime = opt.device == nullptr ? 2 * pace : 0;
    int64_t nextFreeNs = 0;  // the line is busy with the last byte until then
    int status = 0;
    while (!stopRequested) {
        int64_t now = NowNs();
        // Send what is due, one character time apart.
        while (out.count > 0 && out.dueNs[out.head] <= now && nextFreeNs <= now) {
            ssize_t n = write(fd, &out.bytes[out.head], 1);
            if (n != 1) break;
            out.Pop();
            nextFreeNs = now + pace;
            if (pace > 0) break;
        }
        pollfd p = {fd, POLLIN, 0};
        timespec wait;
        timespec* waitPtr = nullptr;
        if (out.count > 0) {
            int64_t at = out.dueNs[out.head] > nextFreeNs ? out.dueNs[out.head] : nextFreeNs;
            int64_t left = at - NowNs();
            if (left > 0) {
                wait.tv_sec = left / 1000000000LL;
                wait.tv_nsec = left % 1000000000LL;
                waitPtr = &wait;
            } else {
                // Due, but the line took nothing: wait until it takes more.
                p.events |= POLLOUT;
            }
        }
        int r = ppoll(&p, 1, waitPtr, &waitMask);
        if (r < 0) {
            if (errno == EINTR) continue;
            perror("lrsim: poll");
            status = 1;
            break;
        }
        if ((p.revents & POLLIN) != 0) {
            uint8_t buf[256];
            ssize_t n = read(fd, buf, sizeof buf);
            int64_t at = NowNs();
            for (ssize_t i = 0; i < n; i++) {
                static lrsim::Reaction reaction;
                lrsim::FeedByte(radio, buf[i], at / 1000000, reaction);
                for (int l = 0; l < reaction.lineCount && log != nullptr; l++) fprintf(log, "%s\n", reaction.lines[l]);
                if (log != nullptr) fflush(log);
                if (reaction.answered)
                    out.Add(at + lineTime, static_cast<int64_t>(reaction.delayMs) * 1000000, reaction.bytes,
                            reaction.count, pace);
            }
        } else if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            fprintf(stderr, "lrsim: %s has gone away\n", lineName.c_str());
            status = 1;
            break;
        }
    }

    if (opt.link != nullptr) RemoveLink(opt.link, lineName);
    if (opt.save != nullptr && !SaveImage(opt.save, radio.memory)) {
        fprintf(stderr, "lrsim: cannot save the memory to %s: %s\n", opt.save, strerror(errno));
        status = 1;
    }
    if (log != nullptr) fclose(log);
    close(fd);
    if (slaveFd >= 0) close(slaveFd);
    return status;
}
