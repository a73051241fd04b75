/*
 * Lists serial ports from the /dev folder, keeping names of ttyS, ttyUSB or ttyACM followed by
 * digits, and dropping placeholder ttyS entries. For each port, sysfs under the same optional root
 * gives the driver, a chip family from kChips, and the USB IDs and strings of the nearest ancestor
 * folder that has them. SerialDeviceProblem supplies the owning group and whether access is
 * allowed, and the list is sorted in natural name order.
 */
#include "platform/port_finder.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/files.h"

namespace {

std::string Root() {
    const char* r = std::getenv("VCP58E_SYSFS_ROOT");
    return r && *r ? r : "";
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // Trailing CR, LF and spaces are cut so that sysfs values compare as plain words; an
    // unreadable file gives "".
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

std::string LinkName(const std::string& path) {
    char buf[PATH_MAX];
    // readlink does not end the text with NUL, so one byte is kept free for it; a failure or an
    // empty target gives "".
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    const char* slash = std::strrchr(buf, '/');
    return slash ? slash + 1 : buf;
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? buf : "";
}

struct ChipName {
    const char* driver;
    const char* chip;
};
const ChipName kChips[] = {
    {"ftdi_sio", "FTDI"},
    {"pl2303", "Prolific"},
    {"ch341", "CH340"},
    {"ch341-uart", "CH340"},
    {"cp210x", "CP210x"},
    {"cdc_acm", "USB modem (CDC ACM)"},
    {"serial8250", "built-in UART"},
    {"8250", "built-in UART"},
    {"mos7840", "MosChip"},
    {"oti6858", "Ours Technology"},
};

// The name must be one of the prefixes followed only by one or more digits: "ttyUSB0" passes,
// while "ttyUSB", "ttyS1a", "." and ".." do not.
bool SerialName(const std::string& name) {
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        size_t n = std::strlen(prefix);
        if (name.size() > n && name.compare(0, n, prefix) == 0 &&
            std::all_of(name.begin() + static_cast<long>(n), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// Natural order: ttyS2 before ttyS10.
bool NameBefore(const SerialPortInfo& a, const SerialPortInfo& b) {
    auto split = [](const std::string& s) {
        size_t i = s.find_first_of("0123456789");
        // "ttyS2" gives ("ttyS", 2) and "ttyS10" gives ("ttyS", 10), so the prefix is compared as
        // text and then the number; a name without digits gets 0.
        return std::make_pair(s.substr(0, i), i == std::string::npos ? 0L : std::atol(s.c_str() + i));
    };
    return split(a.name) < split(b.name);
}

void FillSysfs(const std::string& sys, SerialPortInfo& p) {
    std::string dev = sys + "/class/tty/" + p.name + "/device";
    p.driver = LinkName(dev + "/driver");
    for (const ChipName& c : kChips)
        if (p.driver == c.driver) p.chip = c.chip;
    // The USB device is the first folder above the interface with IDs.
    std::string at = RealPath(dev);
    std::string top = RealPath(sys);
    // The climb takes at most six steps, and only while the path is longer than the resolved sys
    // root, so it stays inside that tree; an unresolvable device leaves the IDs empty.
    for (int up = 0; up < 6 && !at.empty() && at.size() > top.size(); up++) {
        if (FileExists(at + "/idVendor")) {
            p.vendorId = FirstLine(at + "/idVendor");
            p.productId = FirstLine(at + "/idProduct");
            p.manufacturer = FirstLine(at + "/manufacturer");
            p.product = FirstLine(at + "/product");
            break;
        }
        at = at.substr(0, at.rfind('/'));
    }
}

// A ttyS that the kernel only holds a place for sits on the platform bus
// with no UART behind it.
bool PlaceholderUart(const std::string& sys, const std::string& name) {
    if (name.compare(0, 4, "ttyS") != 0) return false;
    std::string dev = sys + "/class/tty/" + name + "/device";
    struct stat st;
    // A missing device link, a platform-bus subsystem or a type of "0" each mark the port as a
    // placeholder.
    if (lstat(dev.c_str(), &st) != 0) return true;
    if (LinkName(dev + "/subsystem") == "platform") return true;
    std::string type = FirstLine(sys + "/class/tty/" + name + "/type");
    return type == "0";
}

std::string GroupName(gid_t gid) {
    group g;
    group* found = nullptr;
    char buf[4096];
    // Falls back to the numeric id when no group entry is found.
    if (getgrgid_r(gid, &g, buf, sizeof buf, &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

}  // namespace

std::vector<SerialPortInfo> FindSerialPorts() {
    std::string root = Root();
    std::string devDir = root + "/dev";
    std::string sys = root + "/sys";
    std::vector<SerialPortInfo> ports;
    std::vector<std::string> names;
    // Device nodes are no regular files: list the folder itself.
    if (DIR* d = opendir(devDir.c_str())) {
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    for (const std::string& name : names) {
        if (!SerialName(name) || PlaceholderUart(sys, name)) continue;
        SerialPortInfo p;
        p.name = name;
        p.device = devDir + "/" + name;
        FillSysfs(sys, p);
        std::string group;
        // The group is set even when access is refused.
        p.accessible = SerialDeviceProblem(p.device, &group) != kPortNoAccess;
        p.group = group;
        ports.push_back(p);
    }
    std::sort(ports.begin(), ports.end(), NameBefore);
    return ports;
}

int SerialDeviceProblem(const std::string& path, std::string* group) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return kPortMissing;
    if (group) *group = GroupName(st.st_gid);
    // Access is tested before the file type, so a node this user cannot open reports no access
    // whatever kind it is; ENOENT here means the node vanished after stat.
    if (access(path.c_str(), R_OK | W_OK) != 0) return errno == ENOENT ? kPortMissing : kPortNoAccess;
    if (!S_ISCHR(st.st_mode)) return kPortNotTerminal;
    return kPortOk;
}
