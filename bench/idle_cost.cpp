// Idle cost: the CPU time vcp58e uses while it sits on the main screen
// waiting for a key (the clock in the bottom frame line still ticks), as a
// fraction of one core over 10 s (3 s with --short, as CI runs it). Exits
// 1 when the target is missed. Needs the vcp58e binary built.
#include <cstdio>
#include <cstring>

#include "pty_driver.h"

int main(int argc, char** argv) {
    const bool isShort = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    PtyProgram p;
    if (!StartOnMainScreen(p, {})) {
        std::fprintf(stderr, "idle_cost: vcp58e did not reach its main screen\n");
        return 1;
    }
    const double seconds = isShort ? 3.0 : 10.0;
    double cpu0 = p.CpuSeconds();
    long wake0 = p.Wakeups();
    size_t bytes0 = p.out.size();
    int64_t t0 = PtyProgram::NowMs();
    p.Read(static_cast<int>(seconds * 1000));
    double wall = static_cast<double>(PtyProgram::NowMs() - t0) / 1000.0;
    double cpu = p.CpuSeconds() - cpu0;
    long wakeups = p.Wakeups() - wake0;
    size_t bytes = p.out.size() - bytes0;
    p.End();

    double percent = 100.0 * cpu / wall;
    std::printf("idle on the main screen for %.1f s:\n", wall);
    std::printf("  CPU            %8.3f %% of one core   (target < 1 %%)  %s\n", percent,
                percent < 1.0 ? "ok" : "OVER");
    std::printf("  CPU time       %8.4f s\n", cpu);
    std::printf("  wake-ups       %8.1f per second\n", static_cast<double>(wakeups) / wall);
    std::printf("  bytes written  %8.1f per second (the clock)\n", static_cast<double>(bytes) / wall);
    return percent < 1.0 ? 0 : 1;
}
