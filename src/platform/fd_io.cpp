/*
 * Loops write() until the whole buffer is out, retrying interrupted calls.
 */
#include "platform/fd_io.h"

#include <unistd.h>

#include <cerrno>

int WriteFully(int fd, const void* data, size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        ssize_t n = write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // Zero bytes taken would otherwise spin forever, so it counts as a full disk.
        if (n == 0) return ENOSPC;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}
