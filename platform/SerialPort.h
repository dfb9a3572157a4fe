#pragma once
// A serial line (a USB serial adapter's tty, or a pty in tests) opened for
// one owner: the port is taken with TIOCEXCL and an exclusive flock, so a
// port that another program or another controller holds is refused, and it
// is set to raw 8N1 at the asked speed before anything is written. Every
// read and write has a bound: a line that sends no byte, or takes none, for
// the idle time fails instead of blocking.
#include <cstddef>
#include <cstdint>
#include <string>

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the tty at `path` exclusively and sets `baud` (115200 or 9600),
    // 8 data bits, no parity, one stop bit, raw. False when it does not
    // exist, is not a terminal, is held by someone else or cannot be set.
    bool Open(const std::string& path, uint32_t baud);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }

    // Reads exactly `length` bytes, gathering as many reads as the line
    // needs and never more; false when the line fails, stays silent for
    // idleMs, or when the bytes have not all arrived totalMs after the call.
    bool ReadExact(uint8_t* data, size_t length, uint32_t idleMs, uint32_t totalMs = UINT32_MAX);
    // Drops the bytes received and not read yet.
    void DiscardInput();
    // Writes one byte; false when the line fails or takes nothing for idleMs.
    bool WriteByte(uint8_t byte, uint32_t idleMs);

private:
    bool WaitFor(short events, uint32_t idleMs);

    int m_Fd = -1;
};
