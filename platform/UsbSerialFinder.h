#pragma once
// The serial ports (ttys) that a USB device of one vendor and product id
// presents, found through udev: a tty counts when its USB device parent has
// exactly these ids. Tests give a finder of their own that names ptys.
#include <cstdint>
#include <string>
#include <vector>

class CUsbSerialFinder {
public:
    virtual ~CUsbSerialFinder() = default;
    // The device nodes in name order, at most `limit`.
    virtual std::vector<std::string> FindPorts(uint16_t vendorId, uint16_t productId, size_t limit) const;
};
