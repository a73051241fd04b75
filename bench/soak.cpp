// Soak: vcp58e in a pseudo-terminal sits idle on its main screen for ten
// minutes (the clock in the bottom frame line ticking all the while), then
// goes through 1,000 screen operations (cursor moves in the channel table,
// the menu bar opened and closed, help opened and closed). Its resident
// memory afterwards must be at most 64 KiB above what it was before, and it
// must hold no more file descriptors. Exits 1 when a target is missed.
//
//   bench_soak            10 minutes idle, 1,000 operations
//   bench_soak --short    3 seconds idle, 200 operations (for CI)
//   bench_soak --idle S --ops N
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "pty_driver.h"

namespace {

constexpr long kRssSlackKiB = 64;
constexpr int kWarmUpRounds = 3;

long RssKiB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

int OpenFds(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') n++;
    }
    closedir(d);
    return n;
}

// Sends the keys and waits until the program has answered and gone quiet
// again; false when it did not answer within two seconds.
bool Operate(PtyProgram& p, const char* keys, const char* expect) {
    size_t before = p.out.size();
    p.Send(keys);
    if (expect && !p.WaitFor(expect, 2000, before)) return false;
    // Quiet for 20 ms: the screen is drawn.
    for (int i = 0; i < 100; i++) {
        size_t seen = p.out.size();
        p.Read(20);
        if (p.out.size() == seen && p.out.size() > before) return true;
    }
    return p.out.size() > before;
}

struct Operation {
    const char* keys;
    const char* expect;  // text the screen must show, or nullptr
};

// One round: every operation leaves the main screen as it found it.
const Operation kRound[] = {
    {"\x1b[B", nullptr},   // Down
    {"\x1b[B", nullptr},   // Down
    {"\x1b[A", nullptr},   // Up
    {"\x1b[A", nullptr},   // Up
    {"\x1b[24~", "File"},  // F12: the menu bar
    {"\x1b", ":Menu"},     // Esc: back (Alt:Menu, or F12:Menu)
    {"\x1bOP", "Help"},    // F1: help
    {"\x1b", ":Menu"},     // Esc: back (Alt:Menu, or F12:Menu)
};

}  // namespace

int main(int argc, char** argv) {
    int idleSeconds = 600;
    int operations = 1000;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--short") == 0) {
            idleSeconds = 3;
            operations = 200;
        } else if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) {
            idleSeconds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--ops") == 0 && i + 1 < argc) {
            operations = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_soak [--short] [--idle SECONDS] [--ops COUNT]\n");
            return 2;
        }
    }

    PtyProgram p;
    // A sanitizer build keeps freed memory in quarantine and the stack of
    // every allocation, which would pass for growth; the program's own
    // memory is what is measured.
    if (!StartOnMainScreen(
            p, {{"ASAN_OPTIONS",
                 "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:malloc_context_size=0:detect_leaks=0"}})) {
        std::fprintf(stderr, "soak: vcp58e did not reach its main screen\n");
        return 1;
    }
    // A few rounds first, so that what is allocated once (the help text,
    // the slot buffers' first use, a sanitizer's own bookkeeping) is in
    // the starting figure.
    const int roundSize = static_cast<int>(sizeof kRound / sizeof kRound[0]);
    for (int i = 0; i < kWarmUpRounds * roundSize; i++) {
        if (!Operate(p, kRound[i % roundSize].keys, kRound[i % roundSize].expect)) {
            std::fprintf(stderr, "soak: warm-up operation %d got no answer\n", i);
            return 1;
        }
    }
    p.Read(500);
    const long rss0 = RssKiB(p.pid);
    const int fds0 = OpenFds(p.pid);
    const double cpu0 = p.CpuSeconds();

    p.Read(idleSeconds * 1000);
    const long rssIdle = RssKiB(p.pid);
    const int fdsIdle = OpenFds(p.pid);

    int64_t t0 = PtyProgram::NowMs();
    int failed = 0;
    for (int i = 0; i < operations; i++) {
        const Operation& op = kRound[i % roundSize];
        if (!Operate(p, op.keys, op.expect)) failed++;
    }
    // End on the main screen, then measure.
    Operate(p, "\x1b", nullptr);
    p.Read(500);
    const double opsSeconds = static_cast<double>(PtyProgram::NowMs() - t0) / 1000.0;
    const long rss1 = RssKiB(p.pid);
    const int fds1 = OpenFds(p.pid);
    const double cpu = p.CpuSeconds() - cpu0;
    const bool alive = rss1 >= 0;
    p.End();

    const bool rssOk = alive && rss1 <= rss0 + kRssSlackKiB;
    const bool fdsOk = alive && fds1 <= fds0;
    std::printf("soak: %d s idle, then %d screen operations in %.1f s (%d unanswered)\n", idleSeconds, operations,
                opsSeconds, failed);
    std::printf("  RSS            %6ld KiB before, %6ld KiB after idle, %6ld KiB after  (target <= +%ld KiB)  %s\n",
                rss0, rssIdle, rss1, kRssSlackKiB, rssOk ? "ok" : "OVER");
    std::printf("  descriptors    %6d before, %6d after idle, %6d after  (target no gain)  %s\n", fds0, fdsIdle, fds1,
                fdsOk ? "ok" : "OVER");
    std::printf("  CPU time       %8.3f s\n", cpu);
    if (!alive) std::printf("  the program ended during the soak\n");
    return rssOk && fdsOk && failed == 0 ? 0 : 1;
}
