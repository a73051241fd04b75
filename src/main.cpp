// Picks the host and runs the program.
#include <cstdio>

int main() {
    std::fputs("vcp58e: the terminal host is not built yet\n", stderr);
    return 1;
}
