// The console of the Y87REDE head against a simulated head that answers
// command lines from a reply script, on the test clock: the character
// transport, the command exchange with its resends and time limit, the
// handshake, the debug mode and the FPGA writes through the console, and a
// camera that opens through it.
#include "drivers/j5/sensors/SensorY87REDE.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/SimConsoleHead.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using ::testing::ElementsAre;
using zmtest::CSensorBench;
using zmtest::CSimConsoleHead;

namespace {

std::vector<int32_t> Reply(const std::string& text)
{
    return CSimConsoleHead::Reply(text);
}

struct CConsoleBench : CSensorBench {
    CConsoleBench() : CSensorBench(0x3180)
    {
        m_Device->AddI2cDevice(0x48, m_Head);
        m_Sensor = std::unique_ptr<CSensorY87REDE>(
            static_cast<CSensorY87REDE*>(Sensor(SENSOR_Y87REDE, 0x48).release()));
    }
    // A fresh object on the same head (a camera opened again).
    std::unique_ptr<CSensorY87REDE> Reopen()
    {
        return std::unique_ptr<CSensorY87REDE>(static_cast<CSensorY87REDE*>(Sensor(SENSOR_Y87REDE, 0x48).release()));
    }
    void SupplyAccessCode(uint32_t code) const
    {
        m_Home.Write("Y87REDE-console.txt", zmtest::CameraDataText({{"code", code}}));
    }
    int32_t SendConnect() { return m_Sensor->SendConsoleCommand(3, "x -c\r\n", 7, nullptr, 0); }

    zmtest::CCameraDataHome m_Home;
    std::shared_ptr<CSimConsoleHead> m_Head = std::make_shared<CSimConsoleHead>();
    std::unique_ptr<CSensorY87REDE> m_Sensor;
};

}  // namespace

TEST(SensorConsole, RefusedCommandsAreSentAgainUpToTheLimit)
{
    struct RESENDCASE {
        std::vector<std::string> replies;
        int32_t result;
        size_t sends;
    };
    const RESENDCASE cases[] = {
        {{"OK\r\n"}, 1, 1},
        {{"NG\r\n", "NG\r\n", "OK\r\n"}, 1, 3},
        {{"NG\r\n", "NG\r\n", "NG\r\n", "OK\r\n"}, 0, 4},
        {{"busy\r\n", "OK\r\n"}, 0, 1},  // another line, then silence
    };
    for (const RESENDCASE& c : cases) {
        CConsoleBench bench;
        for (const std::string& reply : c.replies)
            bench.m_Head->Answer(Reply(reply));
        EXPECT_EQ(bench.SendConnect(), c.result) << c.replies.size();
        EXPECT_EQ(bench.m_Head->m_Commands.size(), c.sends);
        EXPECT_EQ(bench.m_Head->m_Commands[0], "x -c\r\n");
    }
}

TEST(SensorConsole, ACarriageReturnEndsTheLineAndTheLateLineFeedReadsEmpty)
{
    CConsoleBench bench;
    bench.m_Head->Answer({'O', 'K', '\r', '\n'});
    EXPECT_EQ(bench.SendConnect(), 1);
    char line[8] = {};
    const int32_t readsBefore = bench.m_Head->m_Reads;
    EXPECT_EQ(bench.m_Sensor->ReadSerialConsole(line, 8), 0);
    EXPECT_EQ(bench.m_Head->m_Reads - readsBefore, 1);
}

TEST(SensorConsole, ALineCutOffByAFailedReadIsNeitherTheReplyNorARefusal)
{
    for (const std::vector<int32_t>& reply : {std::vector<int32_t>{'O', 'K', -1}, std::vector<int32_t>{'N', 'G', -1}}) {
        CConsoleBench bench;
        bench.m_Head->Answer(reply);
        const uint32_t start = bench.m_Clock.Now();
        EXPECT_EQ(bench.SendConnect(), 0);
        EXPECT_GT(bench.m_Clock.Now() - start, 60000u);
        EXPECT_EQ(bench.m_Head->m_Commands.size(), 1u);
    }
    // The FPGA write's reply cut off after its first character.
    CConsoleBench bench;
    bench.SupplyAccessCode(1234567);
    bench.m_Head->Answer(Reply("Welcome Debug Mode!\r\n"));
    bench.m_Head->Answer({'F', -1});
    EXPECT_EQ(bench.m_Sensor->WriteFpgaViaConsole(0x30, 1), 0);
}

TEST(SensorConsole, SilenceEndsTheExchangeAfterSixtySeconds)
{
    CConsoleBench bench;
    const uint32_t start = bench.m_Clock.Now();
    EXPECT_EQ(bench.SendConnect(), 0);
    const uint32_t spent = bench.m_Clock.Now() - start;
    EXPECT_GT(spent, 60000u);
    EXPECT_LT(spent, 60200u);
}

// A console whose reads fail (a head that stopped answering) is asked again
// every 10 ms, not at once, and the exchange still ends after 60 s; the
// reply that comes after 100 s of failed reads is not waited for.
TEST(SensorConsole, FailedReadsAreTriedAgainAfterAPauseUntilSixtySeconds)
{
    CConsoleBench bench;
    std::vector<int32_t> reply(10000, -1);
    const std::vector<int32_t> ok = Reply("OK\r\n");
    reply.insert(reply.end(), ok.begin(), ok.end());
    bench.m_Head->Answer(reply);
    const uint32_t start = bench.m_Clock.Now();
    EXPECT_EQ(bench.SendConnect(), 0);
    const uint32_t spent = bench.m_Clock.Now() - start;
    EXPECT_GT(spent, 60000u);
    EXPECT_LT(spent, 60200u);
    EXPECT_LT(bench.m_Head->m_Reads, 6100);
}

TEST(SensorConsole, ReadCopiesAtMostTheCallersSizeAndAnswersTheLength)
{
    CConsoleBench bench;
    bench.m_Head->Send(Reply("0123456789abcdefghi\n"));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(bench.m_Sensor->ReadSerialConsole(buffer, 10), 20);
    EXPECT_EQ(std::string(buffer, 16), "0123456789######");

    struct LONGCASE {
        std::string text;
        int32_t length;
    };
    const LONGCASE cases[] = {
        {std::string(256, 'a'), 0},        // no end within the buffer: dropped
        {std::string(254, 'a') + "\r", 0},  // no room for the line feed and the zero byte
        {std::string(253, 'a') + "\r", 255},
        {std::string(255, 'a') + "\n", 256},
    };
    for (const LONGCASE& c : cases) {
        CConsoleBench lines;
        lines.m_Head->Send(Reply(c.text));
        char line[300] = {};
        EXPECT_EQ(lines.m_Sensor->ReadSerialConsole(line, 300), c.length) << c.text.size();
    }
}

TEST(SensorConsole, WriteDropsAWaitingLineAndStopsAtAFailedCharacter)
{
    CConsoleBench bench;
    bench.m_Head->Send(Reply("old\r\n"));
    EXPECT_EQ(bench.m_Sensor->WriteSerialConsole("ab\0cd", 5), 1);
    EXPECT_EQ(bench.m_Head->m_Received, "ab");
    char line[8] = {};
    EXPECT_EQ(bench.m_Sensor->ReadSerialConsole(line, 8), 0);  // "old" was dropped, the LF reads empty
    EXPECT_EQ(bench.m_Sensor->WriteSerialConsole("", 1), 0);
}

TEST(SensorConsole, FpgaWritesGoThroughTheDebugModeOncePerHeadObject)
{
    CConsoleBench bench;
    bench.SupplyAccessCode(0x12D687);  // 1234567
    bench.m_Head->Answer(Reply("Welcome Debug Mode!\r\n"));
    bench.m_Head->Answer(Reply("Fpga Write   : 0x3C : 0x02\r\n"));
    bench.m_Head->Answer(Reply("Fpga Write   : 0x30 : 0x01\r\n"));
    EXPECT_EQ(bench.m_Sensor->WriteFpgaViaConsole(0x13C, 0x02), 1);
    EXPECT_EQ(bench.m_Sensor->WriteFpgaViaConsole(0x30, 0x101), 1);
    EXPECT_THAT(bench.m_Head->m_Commands, ElementsAre("d -y 1234567\r\n", "q -w x3c x02\n", "q -w x30 x01\n"));

    // Another object for a head plugged in again enters debug mode itself.
    auto again = bench.Reopen();
    bench.m_Head->Answer(Reply("Welcome Debug Mode!\r\n"));
    bench.m_Head->Answer(Reply("Fpga Write   : 0x30 : 0x00\r\n"));
    EXPECT_EQ(again->WriteFpgaViaConsole(0x30, 0), 1);
    EXPECT_EQ(bench.m_Head->m_Commands[3], "d -y 1234567\r\n");

    // A reply for another register is not a confirmation.
    bench.m_Head->Answer(Reply("Fpga Write   : 0x31 : 0x00\r\n"));
    EXPECT_EQ(again->WriteFpgaViaConsole(0x30, 0), 0);
}

TEST(SensorConsole, WithoutTheAccessCodeNoFpgaWriteIsSent)
{
    struct CODECASE {
        bool file;
        uint32_t code;
    };
    for (CODECASE c : {CODECASE{false, 0}, CODECASE{true, 10000000}}) {
        CConsoleBench bench;
        if (c.file)
            bench.SupplyAccessCode(c.code);
        EXPECT_EQ(bench.m_Sensor->WriteFpgaViaConsole(0x30, 1), 0);
        EXPECT_TRUE(bench.m_Head->m_Received.empty());
        EXPECT_EQ(bench.m_Sensor->m_DebugMode, 0);
    }
    // A refused debug mode is tried again at the next write.
    CConsoleBench bench;
    bench.SupplyAccessCode(42);
    bench.m_Head->Answer(Reply("NG\r\n"));
    bench.m_Head->Answer(Reply("NG\r\n"));
    bench.m_Head->Answer(Reply("NG\r\n"));
    bench.m_Head->Answer(Reply("NG\r\n"));
    EXPECT_EQ(bench.m_Sensor->WriteFpgaViaConsole(0x30, 1), 0);
    bench.m_Head->Answer(Reply("Welcome Debug Mode!\r\n"));
    bench.m_Head->Answer(Reply("Fpga Write   : 0x30 : 0x01\r\n"));
    EXPECT_EQ(bench.m_Sensor->WriteFpgaViaConsole(0x30, 1), 1);
    EXPECT_EQ(bench.m_Head->m_Commands[4], "d -y 0000042\r\n");
}

TEST(SensorConsole, HandshakeIdentifiesTheHeadAndConnects)
{
    CConsoleBench bench;
    bench.Fpga().Script(255, {0, 0, 4});
    bench.m_Head->Answer(Reply("NG\r\n"));
    bench.m_Head->Answer(Reply("RADUVA-Y87REDE-CL\r\n"));
    bench.m_Head->Answer(Reply("OK\r\n"));
    EXPECT_EQ(bench.m_Sensor->ConnectSerialConsole(), 1);
    EXPECT_THAT(bench.m_Head->m_Commands, ElementsAre("n\r\n", "n\r\n", "x -c\r\n"));
    EXPECT_EQ(bench.Fpga().m_Registers[60], 2);
    EXPECT_EQ(bench.Fpga().ReadsOf(255), 3);

    CConsoleBench absent;
    absent.Fpga().Script(255, {0});
    EXPECT_EQ(absent.m_Sensor->ConnectSerialConsole(), 0);
    EXPECT_EQ(absent.Fpga().ReadsOf(255), 10);
    EXPECT_TRUE(absent.m_Head->m_Received.empty());

    CConsoleBench stranger;
    stranger.Fpga().m_Registers[255] = 4;
    stranger.m_Head->Answer(Reply("SOMEONE-ELSE\r\n"));
    EXPECT_EQ(stranger.m_Sensor->ConnectSerialConsole(), 0);
    EXPECT_THAT(stranger.m_Head->m_Commands, ElementsAre("n\r\n"));
}

// ---- a camera that opens through its console ----------------------------------------------------------------

TEST(SensorConsole, AY87RedeCameraOpensThroughItsConsoleOnlyWhenItMustAndStreams)
{
    for (bool answering : {false, true}) {
        zmtest::CJ5Bench bench;
        auto device = bench.Plug(0x3180, "A");
        device->ActAsHead(0);
        device->Fpga().m_Registers[69] = 0x08;  // 2048 x 1024
        device->Fpga().m_Registers[65] = 0x04;
        auto head = std::make_shared<CSimConsoleHead>();
        device->AddI2cDevice(0x48, head);
        if (answering) {
            device->Fpga().m_Registers[255] = 4;  // already reached
        } else {
            device->Fpga().m_Registers[255] = 0;  // the handshake writes 4
            head->Answer(Reply("RADUVA-Y87REDE-CL\r\n"));
            head->Answer(Reply("OK\r\n"));
        }
        auto camera = bench.MakeCamera(0x3180);
        camera->m_UseScripted = false;
        ASSERT_EQ(camera->SelectAndOpen(0), 0) << answering;
        if (answering)
            EXPECT_TRUE(head->m_Received.empty());
        else
            EXPECT_THAT(head->m_Commands, ElementsAre("n\r\n", "x -c\r\n"));
        EXPECT_EQ(camera->GetMaxWidth(), 1280);
        // A frame of the head arrives (its first row carries the frame's
        // number; the handshake switched the head to 16 bits, whose frames
        // the camera does not read as 8-bit ones).
        ASSERT_EQ(camera->SnapShot(), 0);
        if (!answering)
            continue;
        std::vector<uint8_t> frame(size_t(2048) * 1024 * 2);
        camera->SnapShotToBuffer(frame.data(), 0, 0, 0, 1);
        uint32_t sequence = 0;
        std::memcpy(&sequence, frame.data(), 4);
        EXPECT_NE(sequence, 0u);
    }
    // A head that neither reads 4 nor answers on its console does not open.
    zmtest::CJ5Bench bench;
    auto device = bench.Plug(0x3180, "A");
    device->AddI2cDevice(0x48, std::make_shared<CSimConsoleHead>());
    device->Fpga().Script(255, {0});
    auto camera = bench.MakeCamera(0x3180);
    camera->m_UseScripted = false;
    EXPECT_NE(camera->SelectAndOpen(0), 0);
}
