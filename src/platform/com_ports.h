// Which host device stands behind COM1 and COM2.
#pragma once

#include <string>

// The device set for the port by SetComDevice, else $VCP58E_COM1 /
// $VCP58E_COM2, else /dev/ttyS0 / /dev/ttyS1 (port 0 or 1).
std::string ComDevicePath(int port);
// Names the device behind a port for the rest of the run (the command
// line's --port); an empty path goes back to the environment.
void SetComDevice(int port, const std::string& path);
// A port is present when its device exists.
bool SerialDevicePresent(int port);
