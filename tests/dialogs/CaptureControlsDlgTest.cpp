// The controls dialog of a video device against a simulated control set.
#include "dialogs/CaptureControlsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <map>

namespace {

// A device's controls: brightness clamps to even values, the switch is
// refused, the menu takes what it is given.
class CFakeControls : public ICaptureControls {
public:
    std::vector<CAPTURECONTROL> List() override
    {
        CAPTURECONTROL brightness{1, CAPTURE_CONTROL_INTEGER, "Brightness", -64, 64, 1, 0, {}};
        CAPTURECONTROL automatic{2, CAPTURE_CONTROL_BOOLEAN, "Auto", 0, 1, 1, 1, {}};
        CAPTURECONTROL light{3, CAPTURE_CONTROL_MENU, "Power line", 0, 2, 1, 1,
                             {{0, "Off"}, {1, "50 Hz"}, {2, "60 Hz"}}};
        return {brightness, automatic, light};
    }
    bool Get(uint32_t id, int32_t& value) override
    {
        // An id missing from the map would be inserted with the value 0, so Get succeeds for
        // whatever id it is given.
        value = m_Values[id];
        return true;
    }
    bool Set(uint32_t id, int32_t value) override
    {
        // The request is recorded before the refusal, so m_Sets counts attempts and not successes.
        m_Sets.emplace_back(id, value);
        if (id == 2)
            return false;
        // Integer division drops the odd unit: 33 / 2 * 2 is 32.
        m_Values[id] = id == 1 ? value / 2 * 2 : value;
        return true;
    }

    std::map<uint32_t, int32_t> m_Values{{1, 10}, {2, 1}, {3, 2}};
    std::vector<std::pair<uint32_t, int32_t>> m_Sets;
};

}  // namespace

TEST(CaptureControlsDlg, ShowsValuesSetsChangesAndShowsWhatTheDeviceKept)
{
    CFakeControls controls;
    CCaptureControlsDlg dialog(nullptr, controls, "Camera");
    // The dialog names each widget after its control id in decimal, which is how the test finds
    // them.
    auto* brightness = dialog.findChild<QSpinBox*>("1");
    auto* automatic = dialog.findChild<QCheckBox*>("2");
    auto* light = dialog.findChild<QComboBox*>("3");
    ASSERT_TRUE(brightness && automatic && light);
    EXPECT_EQ(brightness->value(), 10);
    EXPECT_EQ(brightness->minimum(), -64);
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_EQ(light->currentText(), "60 Hz");
    EXPECT_TRUE(controls.m_Sets.empty());  // opening sets nothing

    // The device is asked for 33 and keeps 32, so the dialog has to read the value back. Showing
    // 32 must not send another request, which the total of three at the end confirms.
    brightness->setValue(33);
    EXPECT_EQ(controls.m_Sets.back(), std::make_pair(1u, 33));
    EXPECT_EQ(brightness->value(), 32);

    automatic->setChecked(false);
    EXPECT_EQ(controls.m_Sets.back(), std::make_pair(2u, 0));
    EXPECT_TRUE(automatic->isChecked());

    // Setting the index from code does not emit activated, so the signal is raised by hand as if a
    // user had picked the line.
    light->setCurrentIndex(1);
    emit light->activated(1);
    EXPECT_EQ(controls.m_Values[3], 1);
    EXPECT_EQ(controls.m_Sets.size(), 3u);
}
