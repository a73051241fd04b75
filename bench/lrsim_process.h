// lrsim for the benchmarks: the binary beside the benchmark (or the one
// LRSIM names), started on a pseudo-terminal behind a link and stopped at
// the end; and the small process start both benchmarks use.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A program beside this benchmark, or the one the variable env names.
inline std::string Beside(const char* name, const char* env) {
    if (const char* e = std::getenv(env)) return e;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Starts args[0] with standard input from /dev/null (and standard output
// to it when quietOutput); -1 when it cannot start.
inline pid_t Spawn(std::vector<std::string> args, bool quietOutput) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quietOutput) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Sim {
    pid_t pid = -1;
    std::string link;
    // lrsim on a new link at that path; true once its terminal is there.
    bool Start(const std::string& linkPath) {
        link = linkPath;
        pid = Spawn({Beside("lrsim", "LRSIM"), "--link", link}, true);
        struct stat st;
        for (int i = 0; i < 500 && pid > 0 && stat(link.c_str(), &st) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pid > 0 && stat(link.c_str(), &st) == 0;
    }
    ~Sim() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};
