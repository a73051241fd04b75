// Output cost: the bytes vcp58e writes to the terminal for its first full
// frame (the banner), for the main screen that replaces it, and for a
// frame in which one cell changed (the clock's colon, which blinks once a
// second while the program waits on the main screen), in the 16-colour and
// the 24-bit colour mode. --short watches 3 s of clock frames instead of 6
// (as CI runs it); exits 1 when a target is missed. Needs the vcp58e binary
// built.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pty_driver.h"

namespace {

int watchMs = 6000;

bool Measure(const char* name, const std::vector<std::pair<std::string, std::string>>& env) {
    PtyProgram p;
    size_t banner = 0, mainScreen = 0;
    if (!StartOnMainScreen(p, env, &banner, &mainScreen)) {
        std::fprintf(stderr, "output_cost: vcp58e did not reach its main screen\n");
        return false;
    }
    // Each second one frame: usually the colon alone, now and then the
    // minute as well.
    std::vector<size_t> frames;
    p.Read(watchMs, &frames);
    p.End();
    std::sort(frames.begin(), frames.end());
    size_t smallest = frames.empty() ? 0 : frames.front();
    size_t median = frames.empty() ? 0 : frames[frames.size() / 2];
    std::printf("%s:\n", name);
    std::printf("  first full frame (banner, with start-up)  %6zu bytes\n", banner);
    std::printf("  main screen replacing the banner          %6zu bytes\n", mainScreen);
    std::printf("  one changed cell (clock colon)            %6zu bytes   (target < 32)  %s\n", smallest,
                smallest > 0 && smallest < 32 ? "ok" : "OVER");
    std::printf("  clock frames seen: %zu, median %zu bytes\n", frames.size(), median);
    return smallest > 0 && smallest < 32;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--short") == 0) watchMs = 3000;
    bool ok = Measure("16 colours (TERM=xterm-256color)", {});
    ok = Measure("24-bit colour (COLORTERM=truecolor)", {{"COLORTERM", "truecolor"}}) && ok;
    return ok ? 0 : 1;
}
