/*
 * Drives a tty through a non-blocking descriptor, with poll supplying the waits. Open stores the
 * descriptor in m_Fd only once the port is taken and set up, so a negative m_Fd means closed and
 * makes reads and writes fail at once. ReadExact and WriteByte wait in WaitFor, try the transfer,
 * and go back to waiting if it was interrupted or would block.
 */
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t SpeedOf(uint32_t baud)
{
    switch (baud) {
    case 9600:
        return B9600;
    case 115200:
        return B115200;
    default:
        return 0;
    }
}

}  // namespace

CSerialPort::~CSerialPort()
{
    Close();
}

bool CSerialPort::Open(const std::string& path, uint32_t baud)
{
    // Lets go of the present port first: opening the same path again would otherwise meet this
    // object's own lock.
    Close();
    const speed_t speed = SpeedOf(baud);
    if (speed == 0)
        return false;
    // No controlling terminal; non-blocking so that a port whose carrier is
    // absent does not hang the open; every wait below is a poll.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio {};
    bool ok = isatty(fd) && flock(fd, LOCK_EX | LOCK_NB) == 0 && ioctl(fd, TIOCEXCL) == 0 &&
              tcgetattr(fd, &tio) == 0;
    if (ok) {
        cfmakeraw(&tio);
        tio.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CSIZE | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        // With both at zero a read returns at once with what is there, so the waiting is left to
        // poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = cfsetispeed(&tio, speed) == 0 && cfsetospeed(&tio, speed) == 0 && tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    // Drops bytes that came in before the speed and raw mode were set.
    tcflush(fd, TCIOFLUSH);
    m_Fd = fd;
    return true;
}

void CSerialPort::Close()
{
    if (m_Fd < 0)
        return;
    // Exclusive mode belongs to the terminal, not to the descriptor, so it is lifted while the
    // descriptor is still open.
    ioctl(m_Fd, TIOCNXCL);
    ::close(m_Fd);
    m_Fd = -1;
}

bool CSerialPort::WaitFor(short events, uint32_t idleMs)
{
    pollfd item {m_Fd, events, 0};
    for (;;) {
        const int ready = poll(&item, 1, int(idleMs));
        if (ready < 0 && errno == EINTR)
            continue;
        // A hang-up or an error with nothing left to read ends the wait too;
        // the following read or write then reports it.
        return ready > 0;
    }
}

bool CSerialPort::ReadExact(uint8_t* data, size_t length, uint32_t idleMs, uint32_t totalMs)
{
    if (m_Fd < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    size_t done = 0;
    while (done < length) {
        // Rounded up, so that 0.4 ms left still waits 1 ms instead of counting as expired. With 50
        // ms left and idleMs 200 the wait below is 50.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        if (!WaitFor(POLLIN, uint32_t(std::min<int64_t>(left, idleMs))))
            return false;
        const ssize_t got = ::read(m_Fd, data + done, length - done);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;  // error, or end of the line (the device went away)
        done += size_t(got);
    }
    return true;
}

void CSerialPort::DiscardInput()
{
    if (m_Fd >= 0)
        tcflush(m_Fd, TCIFLUSH);
}

bool CSerialPort::WriteByte(uint8_t byte, uint32_t idleMs)
{
    if (m_Fd < 0)
        return false;
    for (;;) {
        if (!WaitFor(POLLOUT, idleMs))
            return false;
        const ssize_t put = ::write(m_Fd, &byte, 1);
        if (put == 1)
            return true;
        // Each retry gets a fresh idleMs; there is no total limit as in ReadExact.
        if (put < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return false;
    }
}
