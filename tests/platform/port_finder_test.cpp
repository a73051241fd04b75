// The port finder on a fake sysfs and /dev tree (VCP58E_SYSFS_ROOT).
#include "platform/port_finder.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds a throwaway root under /tmp and points VCP58E_SYSFS_ROOT at it for the object's lifetime,
// so FindSerialPorts reads this fake sys and dev tree; the destructor unsets the variable and
// deletes the tree. Paths given to File and Link start with a slash and are joined to root.
struct FakeTree {
    std::string root;
    FakeTree() {
        char tmpl[] = "/tmp/vcp58e-sysfs-XXXXXX";
        root = mkdtemp(tmpl);
        // mkdtemp makes the directory reachable by its owner only; search permission for group and
        // others lets the unprivileged child below reach the files by path.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        setenv("VCP58E_SYSFS_ROOT", root.c_str(), 1);
    }
    ~FakeTree() {
        unsetenv("VCP58E_SYSFS_ROOT");
        fs::remove_all(root);
    }
    // Parent directories are made as needed, and the text gets a trailing newline as sysfs
    // attribute files have, so the finder has to cope with it.
    void File(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(root + path).parent_path());
        std::ofstream(root + path) << text << "\n";
    }
    // Only the link's own path is joined to root; callers pass targets already prefixed with root,
    // so the absolute link resolves inside the fake tree.
    void Link(const std::string& path, const std::string& target) {
        fs::create_directories(fs::path(root + path).parent_path());
        fs::create_directory_symlink(target, root + path);
    }
    // A device node stand-in owned by root and the group, rw for both.
    void Device(const std::string& name, gid_t gid) {
        File("/dev/" + name, "");
        // Changing the owner needs privilege, so this only holds when the test runs as root.
        EXPECT_EQ(chown((root + "/dev/" + name).c_str(), 0, gid), 0);
        // Mode 0660 with nothing for others: whether a user may open the node depends on
        // membership of gid.
        fs::permissions(root + "/dev/" + name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                   fs::perms::group_write);
    }
    // A USB serial adapter: the tty below its interface, below the device
    // that has the IDs.
    void UsbPort(const std::string& name, const std::string& driver, const std::string& vid, const std::string& pid,
                 gid_t gid) {
        // The port name is part of the device directory, so each port gets its own USB device with
        // its own IDs.
        std::string usb = "/sys/devices/pci0000:00/usb1/1-" + name;
        File(usb + "/idVendor", vid);
        File(usb + "/idProduct", pid);
        File(usb + "/product", "USB Serial");
        // The tty directory sits two levels below the device holding idVendor and idProduct, so
        // the finder has to walk upwards to find them.
        std::string intf = usb + "/1-1:1.0/" + name;
        // An empty file only so that File creates the interface directory.
        File(intf + "/x", "");
        // The last component of the link target is the name the test later expects in
        // SerialPortInfo::driver.
        Link(intf + "/driver", root + "/sys/bus/usb-serial/drivers/" + driver);
        fs::create_directories(root + "/sys/bus/usb-serial/drivers/" + driver);
        // The class entry links to the tty directory; the finder starts from here.
        Link("/sys/class/tty/" + name + "/device", root + intf);
        Device(name, gid);
    }
};

gid_t Dialout() {
    group* g = getgrnam("dialout");
    // Falls back to a fixed gid when no such group exists; the child then accepts the number
    // instead of the name.
    return g ? g->gr_gid : 20;
}

TEST(PortFinderTest, FindsPortsWithDriverAndAccess) {
    FakeTree t;
    t.UsbPort("ttyUSB0", "ftdi_sio", "0403", "6001", Dialout());
    t.UsbPort("ttyUSB1", "ch341-uart", "1a86", "7523", Dialout());
    t.UsbPort("ttyACM0", "cdc_acm", "2341", "0043", Dialout());
    // ttyS0 has a real UART; ttyS1 is a placeholder on the platform bus.
    t.File("/sys/devices/pnp0/00:01/tty/ttyS0/x", "");
    // The driver link is what makes ttyS0 count; ttyS1 below has only a subsystem link and no
    // driver, and tty0 at the end has a node in /dev but no sysfs entry, so neither may appear.
    t.Link("/sys/devices/pnp0/00:01/tty/ttyS0/driver", t.root + "/sys/bus/pnp/drivers/serial");
    fs::create_directories(t.root + "/sys/bus/pnp/drivers/serial");
    t.Link("/sys/class/tty/ttyS0/device", t.root + "/sys/devices/pnp0/00:01/tty/ttyS0");
    t.Device("ttyS0", Dialout());
    t.File("/sys/devices/platform/serial8250/tty/ttyS1/x", "");
    fs::create_directories(t.root + "/sys/bus/platform");
    t.Link("/sys/devices/platform/serial8250/tty/ttyS1/subsystem", t.root + "/sys/bus/platform");
    t.Link("/sys/class/tty/ttyS1/device", t.root + "/sys/devices/platform/serial8250/tty/ttyS1");
    t.Device("ttyS1", Dialout());
    t.File("/dev/tty0", "");

    std::vector<SerialPortInfo> ports = FindSerialPorts();
    // Three USB ports plus ttyS0.
    ASSERT_EQ(ports.size(), 4u);
    // Sorted by name in byte order: ttyACM0, ttyS0, ttyUSB0, ttyUSB1.
    EXPECT_EQ(ports[0].name, "ttyACM0");
    EXPECT_EQ(ports[1].name, "ttyS0");
    EXPECT_EQ(ports[2].name, "ttyUSB0");
    EXPECT_EQ(ports[2].device, t.root + "/dev/ttyUSB0");
    EXPECT_EQ(ports[2].chip, "FTDI");
    EXPECT_EQ(ports[2].driver, "ftdi_sio");
    EXPECT_EQ(ports[2].vendorId, "0403");
    EXPECT_EQ(ports[2].productId, "6001");
    EXPECT_EQ(ports[3].chip, "CH340");
    EXPECT_EQ(ports[0].chip, "USB modem (CDC ACM)");
    // Nothing above ttyS0 holds an idVendor file, so its IDs stay empty.
    EXPECT_TRUE(ports[1].vendorId.empty());
    EXPECT_TRUE(ports[2].accessible);  // root

    // An ordinary user outside the group may not open it, and is told the group.
    pid_t pid = fork();
    if (pid == 0) {
        gid_t none = 65534;
        // Supplementary groups go first, then the gid, then the uid, because once the uid is
        // dropped the other two calls would be refused. Exit code 3 reports that this setup
        // failed.
        if (setgroups(1, &none) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // The forked child inherited the FakeTree and the environment variable, so it reads the
        // same tree.
        std::vector<SerialPortInfo> seen = FindSerialPorts();
        bool ok = seen.size() == 4 && !seen[2].accessible && !seen[2].group.empty() &&
                  (seen[2].group == "dialout" || seen[2].group == std::to_string(Dialout()));
        // _exit skips destructors, so the child's copy of the FakeTree does not delete the tree or
        // unset the variable under the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Any exit code other than 0, or death by a signal, fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
