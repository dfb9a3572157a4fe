// The serial line on a pty: one owner at a time, raw bytes both ways, and
// reads and writes that fail instead of hanging on a silent line.
#include "platform/AnsiText.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct PTY {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::string path;
    PTY()
    {
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            path = ptsname(master);
    }
    ~PTY()
    {
        if (master >= 0)
            close(master);
    }
};

}  // namespace

TEST(SerialPort, OneOwnerRawBytesAndBoundedWaits)
{
    PTY pty;
    ASSERT_FALSE(pty.path.empty());
    CSerialPort port;
    EXPECT_FALSE(port.Open(pty.path, 57600));  // a speed the program does not use
    ASSERT_TRUE(port.Open(pty.path, 115200));
    CSerialPort second;
    EXPECT_FALSE(second.Open(pty.path, 115200));  // held

    // Bytes that a cooked terminal would change pass unchanged.
    const uint8_t sent[] = {'\r', '\n', 0x03, 0x11, 0x13, 0x7F, 0xFF};
    ASSERT_EQ(write(pty.master, sent, sizeof sent), ssize_t(sizeof sent));
    uint8_t got[sizeof sent] = {};
    ASSERT_TRUE(port.ReadExact(got, sizeof got, 1000));
    EXPECT_EQ(std::memcmp(got, sent, sizeof sent), 0);
    ASSERT_TRUE(port.WriteByte(0x0D, 1000));
    uint8_t echoed = 0;
    ASSERT_EQ(read(pty.master, &echoed, 1), 1);
    EXPECT_EQ(echoed, 0x0D);

    // Nothing comes: the read fails after the idle time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.ReadExact(got, 1, 200));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

    port.Close();
    EXPECT_TRUE(second.Open(pty.path, 115200));  // free again
}

TEST(SerialPort, RefusesWhatIsNotATerminal)
{
    CSerialPort port;
    EXPECT_FALSE(port.Open("/dev/null", 115200));
    EXPECT_FALSE(port.Open("/nonexistent/tty", 115200));
    uint8_t byte = 0;
    EXPECT_FALSE(port.ReadExact(&byte, 1, 10));
    EXPECT_FALSE(port.WriteByte(1, 10));
}

TEST(AnsiText, ShiftJisElseLatin1)
{
    EXPECT_EQ(DecodeAnsiText("abc"), u"abc");
    EXPECT_EQ(DecodeAnsiText("\x83\x4a\x83\x81\x83\x89"), u"\u30AB\u30E1\u30E9");  // カメラ
    EXPECT_EQ(DecodeAnsiText("\xB1"), u"\uFF71");                                // half-width ｱ
    EXPECT_EQ(DecodeAnsiText("caf\xE9\xFF"), u"caf\u00E9\u00FF");                // not Shift-JIS
    EXPECT_EQ(DecodeAnsiText(""), u"");
}
