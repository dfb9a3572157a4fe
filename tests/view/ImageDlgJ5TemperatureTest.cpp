// The image window's temperature tick on the program's own USB3-J5 driver
// over simulated heads: the head's temperature code and the FPGA die code
// become the status bar's texts.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/view/TimerTestSupport.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr WPARAM kTemperaturePane = 6;

class ImageDlgJ5Temperature : public TimerTestBase {
protected:
    // The product's head opened by the driver on camera 0 as kind.
    CSimFx3Device& Install(uint16_t productId, int32_t kind, const std::function<void(CSimFx3Device&)>& prepare)
    {
        J5HEAD head = OpenJ5Head(m_Bench, productId, prepare);
        theApp.m_Camera[0].m_pJ5 = std::move(head.camera);
        theApp.m_Camera[0].m_Kind = kind;
        m_Device = head.device;
        return *m_Device;
    }
    std::vector<std::u16string> TemperaturePane()
    {
        std::vector<std::u16string> texts;
        for (const auto& m : Received(WM_SET_STATUS_TEXT))
            if (m.wParam == kTemperaturePane)
                texts.push_back(m.text);
        return texts;
    }

    CJ5Bench m_Bench;  // outlives the camera, which the tear-down lets go
    std::shared_ptr<CSimFx3Device> m_Device;
};

}  // namespace

TEST_F(ImageDlgJ5Temperature, ACooledImx990HeadShowsItsTemperatureCode)
{
    Install(0x3270, 19, [](CSimFx3Device& device) {
        device.Fpga().m_Registers[0x10] = 0x24;
        device.Fpga().m_Registers[0x11] = 0x80;  // a board with the code in FPGA 229/230
        device.Fpga().m_Registers[229] = 0x90;
        device.Fpga().m_Registers[230] = 0x01;
    });
    CImageDlg window;
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(TemperaturePane(), (std::vector<std::u16string>{FromUtf8("50.0 \u00B0C")}));
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_FpgaTempText), "");
}

TEST_F(ImageDlgJ5Temperature, ALineHeadShowsItsFpgaDieTemperature)
{
    CSimFx3Device& device = Install(0x3310, 69, [](CSimFx3Device& head) {
        head.Fpga().m_Registers[142] = 0x00;
        head.Fpga().m_Registers[143] = 0xB0;
    });
    CImageDlg window;
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_FpgaTempText), "73.333 \u00B0C");
    // A failed read keeps the last text's value.
    device.Fpga().m_Registers[143] = 0xC0;
    device.Fpga().Script(142, {-1});
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_FpgaTempText), "73.333 \u00B0C");
}
