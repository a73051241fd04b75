// Running a part of a test in a child process: as the ordinary user nobody
// (root passes every permission check, so a test about read-only files
// proves nothing as root), under a time limit (a test about something
// that could hang the program must not hang the suite), or killed at a
// moment of its work (what a kill -9 leaves behind). The child's failed
// expectations are printed where they happen; the test fails here.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline constexpr uid_t kNobody = 65534;

// A file or folder of the test handed to the ordinary user (links too).
inline void GiveToUser(const std::string& path) {
    if (geteuid() == 0) {
        EXPECT_EQ(lchown(path.c_str(), kNobody, kNobody), 0) << path;
    }
}

// Runs body in a child process and waits at most limitSeconds for it; the
// child runs as nobody when asUser is set and the test runs as root. A
// child still running at the limit is killed and counts as hung.
template <typename F>
void RunInChild(bool asUser, int limitSeconds, F body) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (asUser && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
        }
        // Nothing may leave the child but its exit: an exception would
        // carry it on through the rest of the test run.
        try {
            body();
        } catch (...) {
            ADD_FAILURE() << "the child ended by an exception (a key it waited for, say)";
        }
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (waited >= limitSeconds * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after " << limitSeconds << " s: it hung";
            return;
        }
        usleep(10000);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 3) << "could not become the ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's expectations failed (see above)";
}

template <typename F>
void AsOrdinaryUser(F body) {
    RunInChild(true, 60, body);
}

// The program must answer at once: a blocking open or read never returns.
template <typename F>
void Responsive(F body) {
    RunInChild(false, 5, body);
}

// Runs loop again and again in a child process and kills it (SIGKILL)
// after minUs plus up to spreadUs microseconds, drawn from *seed.
template <typename F>
void KilledMidway(unsigned* seed, int minUs, int spreadUs, F loop) {
    std::fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (;;) loop();
    }
    usleep(static_cast<useconds_t>(minUs + static_cast<int>(rand_r(seed) % static_cast<unsigned>(spreadUs))));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
