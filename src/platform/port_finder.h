// The serial ports of the host as the system knows them: the devices
// /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*, with what sysfs tells about
// each (driver, USB vendor and product) and whether this user may open it.
//
// The setting VCP58E_SYSFS_ROOT puts another root in front of /sys and
// /dev (ROOT/sys/class/tty/..., ROOT/dev/...), so the finder can be run
// against a made-up tree, as the tests do.
#pragma once

#include <string>
#include <vector>

struct SerialPortInfo {
    std::string name;      // "ttyUSB0"
    std::string device;    // the device path to give --port
    std::string driver;    // kernel driver, e.g. "ftdi_sio"; empty when unknown
    std::string chip;      // the chip family the driver serves: "FTDI", "Prolific", "CH340", "CP210x" ...
    std::string vendorId;  // USB vendor and product IDs, 4 hex digits; empty when not USB
    std::string productId;
    std::string manufacturer;  // USB strings where the device gives them
    std::string product;
    bool accessible = false;  // this user may open it for reading and writing
    std::string group;        // the group that owns the device
};

// Every port found, sorted by name. Built-in ports (ttyS*) without a
// device behind them (the kernel's placeholders) are left out.
std::vector<SerialPortInfo> FindSerialPorts();

// Why a device cannot be opened as a port.
constexpr int kPortOk = 0;
constexpr int kPortMissing = 1;      // no such device
constexpr int kPortNoAccess = 2;     // permission denied
constexpr int kPortNotTerminal = 3;  // there, but not a serial device
int SerialDeviceProblem(const std::string& path, std::string* group);
