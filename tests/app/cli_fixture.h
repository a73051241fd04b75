// The real vcp58e binary run as a command, against lrsim on pseudo-terminals:
// arguments in, exit code, standard output and standard error out.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fresh_home.h"
#include "support/lrsim_process.h"
#include "support/radio_sim.h"

struct CliRun {
    // Stays -1 when the process ended by a signal rather than by exiting.
    int code = -1;
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    // A file that cannot be opened gives an empty string, so a poll simply sees no text yet.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> SlurpBytes(const std::string& path) {
    std::string s = Slurp(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk for the
    // next line.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// A command of vcp58e under way: its standard input is a pipe the test
// writes to; its output goes to files in dir.
struct CliProcess {
    pid_t pid = -1;
    int input = -1;
    std::string outPath, errPath;

    CliProcess(const std::string& dir, std::vector<std::string> args) {
        outPath = dir + "/cli.out";
        errPath = dir + "/cli.err";
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // The binary's path becomes argv[0]; argv points into args, which outlives the posix_spawn
        // call.
        args.insert(args.begin(), VCP58E_BINARY);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        // The child closes its copy of the write end, so closing input in the test gives the child
        // end of file.
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        // Both outputs go to files truncated at each start and read back with Slurp.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid, VCP58E_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent keeps only the write end.
        close(fds[0]);
        input = fds[1];
    }
    ~CliProcess() {
        // A process still running is killed and reaped here; Finish sets pid to -1, so after it
        // this is skipped.
        if (input >= 0) close(input);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void Type(const std::string& text) {
        EXPECT_EQ(write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Waits (at most 20 s) until standard error shows the text.
    bool WaitForErr(const std::string& text) {
        // 2000 polls of 10 ms make the 20 s limit, and each poll reads the whole file again.
        for (int i = 0; i < 2000; i++) {
            if (Slurp(errPath).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    CliRun Finish() {
        // Closing standard input before the wait lets a command that reads input reach its end.
        close(input);
        input = -1;
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(outPath), Slurp(errPath)};
    }
};

struct CliTest : ::testing::Test {
    // Declared before sim, so it is constructed first and destroyed last.
    FreshHome home;
    LrsimProcess sim;  // COM1 names its link

    std::string Path(const std::string& name) const { return sim.dir + "/" + name; }

    CliRun Run(std::vector<std::string> args, const std::string& input = "") {
        CliProcess p(sim.dir, std::move(args));
        // Finish closes standard input even when nothing was typed, so a prompt reads end of file.
        if (!input.empty()) p.Type(input);
        return p.Finish();
    }

    std::vector<std::string> Backups() const {
        std::vector<std::string> names;
        std::string dir = home.path + "/backups";
        // A missing backups directory counts as no backups; the names come back sorted.
        if (!std::filesystem::exists(dir)) return names;
        for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
