/*
 * Maps ports 0 and 1 to host device paths. A path set during the run comes first, then the
 * environment, then the fixed defaults.
 */
#include "platform/com_ports.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {
std::string chosenDevice[2];
}

void SetComDevice(int port, const std::string& path) {
    if (port == 0 || port == 1) chosenDevice[port] = path;
}

std::string ComDevicePath(int port) {
    if ((port == 0 || port == 1) && !chosenDevice[port].empty()) return chosenDevice[port];
    const char* env = std::getenv(port == 0 ? "VCP58E_COM1" : "VCP58E_COM2");
    if (env && *env) return env;
    return port == 0 ? "/dev/ttyS0" : "/dev/ttyS1";
}

// Presence only means stat succeeds on the path; the device is not opened.
bool SerialDevicePresent(int port) {
    struct stat st;
    return stat(ComDevicePath(port).c_str(), &st) == 0;
}
