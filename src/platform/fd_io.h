// Whole writes to a file descriptor, the one loop that survives short
// writes and interrupted calls.
#pragma once

#include <cstddef>

// Writes all len bytes to fd (a blocking descriptor). 0 when every byte
// went; otherwise the errno of the failure (ENOSPC when the descriptor took
// nothing).
int WriteFully(int fd, const void* data, size_t len);
