// lrsim, the radio simulator, as its own process on a pseudo-terminal
// behind a symbolic link that VCP58E_COM1 names, with its command log and
// the memory it saves on exit: for the tests that run the real vcp58e
// binary against it (the command line, the end-to-end tests).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct LrsimProcess {
    std::string dir, link, logPath, savePath;
    pid_t pid = -1;
    bool paused = false;  // stopped with SIGSTOP

    // A folder of its own; COM1 names the link in it.
    LrsimProcess() {
        char pattern[] = "/tmp/vcp-radio-XXXXXX";
        if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "no temporary folder";
        dir = pattern;
        link = dir + "/com1";
        logPath = dir + "/lrsim.log";
        savePath = dir + "/memory.bin";
        setenv("VCP58E_COM1", link.c_str(), 1);
    }

    ~LrsimProcess() {
        Stop();
        std::filesystem::remove_all(dir);
    }

    // Starts lrsim on the link with these extra options (a fresh log) and
    // waits until its terminal is there.
    void Start(std::vector<std::string> options = {}) {
        std::vector<std::string> args = {LRSIM_BINARY, "--link", link, "--log", logPath, "--save", savePath};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawn(&pid, LRSIM_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        struct stat st;
        for (int i = 0; i < 500 && stat(link.c_str(), &st) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(stat(link.c_str(), &st), 0) << "lrsim did not come up";
    }

    // Stops lrsim, which saves its memory. A paused lrsim is resumed first,
    // and only then: a SIGCONT that came while it exits would cancel the
    // stop its leak checker waits for.
    void Stop() {
        if (pid <= 0) return;
        if (paused) kill(pid, SIGCONT);
        paused = false;
        kill(pid, SIGTERM);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 1000 && (done = waitpid(pid, &status, WNOHANG)) == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lrsim status " << status;
    }

    // The command log, one line per command.
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The memory lrsim saved when it was stopped (empty before).
    std::vector<uint8_t> SavedMemory() const {
        std::ifstream in(savePath, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A memory file for --image.
    std::string ImageFile(const uint8_t* memory, const std::string& name = "radio.u1t") const {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(memory), 256);
        return path;
    }

    // Waits until a line of the log holds the text.
    bool WaitLog(const std::string& text, int timeoutMs = 5000) const {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            for (const std::string& line : Log())
                if (line.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};
