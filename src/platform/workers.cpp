/*
 * Runs a function in a forked child process and hands its text result back through a pipe.
 * StartWorker forks, keeps the read end and gives the child the write end. The child runs fn and
 * exits with its return value. FinishWorker reads to end of file and then reaps the child, so it
 * must follow a StartWorker that returned true.
 */
#include "platform/workers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"

bool StartWorker(int (*fn)(void* arg, int resultFd), void* arg, Worker* worker) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        int status = fn(arg, fds[1]);
        close(fds[1]);
        // No exit handlers of the parent's run in the child.
        _exit(status);
    }
    // The parent closes its copy of the write end so that read sees end of file once the child
    // closes its own copy.
    close(fds[1]);
    worker->pid = pid;
    worker->fd = fds[0];
    return true;
}

int FinishWorker(Worker* worker, std::string* result) {
    result->clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(worker->fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 is end of file; any error other than EINTR also ends the collection.
        if (n <= 0) break;
        result->append(buf, static_cast<size_t>(n));
    }
    close(worker->fd);
    worker->fd = -1;
    int status = 0;
    // Waiting only after the pipe is drained matters: a child whose result fills the pipe would
    // block on write and never exit.
    while (waitpid(worker->pid, &status, 0) < 0 && errno == EINTR) {}
    worker->pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteResult(int fd, const std::string& text) { WriteFully(fd, text.data(), text.size()); }
