// Which host device stands behind COM1 and COM2.
#pragma once

#include <string>

// $VCP58E_COM1 / $VCP58E_COM2, else /dev/ttyS0 / /dev/ttyS1 (port 0 or 1).
std::string ComDevicePath(int port);
// A port is present when its device exists.
bool SerialDevicePresent(int port);
