// Work done side by side in child processes (the fleet programs several
// radios at once, each in a process of its own, so each has the link's
// state to itself). A worker writes its result as text to the descriptor
// it is given; the parent collects that text and the exit status.
#pragma once

#include <string>

struct Worker {
    int pid = -1;
    int fd = -1;  // the parent's end of the result pipe
};

// Starts fn(arg, resultFd) in a child process, which ends with its return
// value as exit status. False when no process could be started.
bool StartWorker(int (*fn)(void* arg, int resultFd), void* arg, Worker* worker);
// Collects what the worker wrote and waits for it to end. The exit status,
// or -1 when it ended by a signal.
int FinishWorker(Worker* worker, std::string* result);
// Writes text whole to a worker's result descriptor.
void WriteResult(int fd, const std::string& text);
