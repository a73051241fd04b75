// The command line against lrsim on pseudo-terminals with its line pacing
// on (9600 baud 8N2), each command run as the real vcp58e process:
//
//  1. write with verify, against the sum of one read, one write without
//     verify and one read measured here as well: the verified write adds
//     no waits of its own (target <= 1.05);
//  2. fleet with 4 radios side by side, against one radio's verified
//     write (target <= 1.3).
//
// --short runs each once and exits 1 when a target is missed; otherwise
// each figure is the median of 3 runs. Needs lrsim beside this benchmark
// (or named by LRSIM) and vcp58e.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lrsim_process.h"

namespace {

constexpr double kTargetWriteRatio = 1.05;
constexpr double kTargetFleetRatio = 1.3;

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One vcp58e command; its wall time in ms, or -1 when it failed.
double Time(std::vector<std::string> args) {
    args.insert(args.begin(), VCP58E_BINARY);
    double t0 = NowMs();
    pid_t pid = Spawn(args, true);
    int status = 0;
    waitpid(pid, &status, 0);
    double t = NowMs() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cli_commands: %s %s failed (status %d)\n", args[1].c_str(), args.back().c_str(), status);
        return -1;
    }
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bool shortMode = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const int runs = shortMode ? 1 : 3;
    char tmpl[] = "/tmp/vcp58e-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    setenv("VCP58E_HOME", (dir + "/home").c_str(), 1);
    Sim sims[4];
    for (int i = 0; i < 4; i++) {
        if (!sims[i].Start(dir + "/com" + std::to_string(i + 1))) {
            std::fprintf(stderr, "cli_commands: lrsim did not come up\n");
            return 2;
        }
    }
    const std::string file = dir + "/plan.u1t";
    const std::string& port = sims[0].link;
    if (Time({"read", "--quiet", "--port", port, file}) < 0) return 2;

    std::vector<double> reads, writes, verified, fleets;
    for (int r = 0; r < runs; r++) {
        double a = Time({"read", "--quiet", "--port", port, dir + "/r.u1t"});
        double b = Time({"write", "--quiet", "--no-verify", "--port", port, file});
        double c = Time({"read", "--quiet", "--port", port, dir + "/r.u1t"});
        double w = Time({"write", "--quiet", "--port", port, file});
        double f = Time({"fleet", "--port", sims[0].link, "--port", sims[1].link, "--port", sims[2].link, "--port",
                         sims[3].link, file});
        if (a < 0 || b < 0 || c < 0 || w < 0 || f < 0) return 2;
        reads.push_back(a + c);
        writes.push_back(b);
        verified.push_back(w);
        fleets.push_back(f);
    }
    const double sum = Median(reads) + Median(writes);
    const double writeRatio = Median(verified) / sum;
    const double fleetRatio = Median(fleets) / Median(verified);
    std::printf("write with verify   %7.0f ms   read+write+read %7.0f ms   ratio %.3f   (target <= %.2f)\n",
                Median(verified), sum, writeRatio, kTargetWriteRatio);
    std::printf("fleet of 4 radios   %7.0f ms   one radio       %7.0f ms   ratio %.3f   (target <= %.2f)\n",
                Median(fleets), Median(verified), fleetRatio, kTargetFleetRatio);
    std::filesystem::remove_all(dir);
    bool met = writeRatio <= kTargetWriteRatio && fleetRatio <= kTargetFleetRatio;
    if (!met) std::printf("target missed\n");
    return shortMode && !met ? 1 : 0;
}
