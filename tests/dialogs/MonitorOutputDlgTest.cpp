// The two monitor-output dialogs on simulated USB2 cameras of kinds 120 to
// 128: what reaches the FPGA registers (goldens from zeroed registers),
// failed reads, saving in the camera, and the control panel's way in.
#include "app/ModelSettings.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgVGA.h"
#include "dialogs/ImageSetDlgVGA2.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zmtest {
namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// Runs the VGA and VGA2 monitor-output dialogs against a simulated USB2 camera placed in the
// application's first camera slot. A test calls Attach, presets registers or read failures, then
// calls Open, because the dialog takes its starting state from the camera while it is built. It
// then works the controls by their numeric ids and compares the register values, or the ordered
// log of camera calls, with what is expected. Open clears that log, so the comparisons cover what
// the user's action caused and not the dialog's own start-up. Later steps in a test clear it again
// for the same reason.
class MonitorOutputDlgTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The dialog goes first, while the camera it was opened on still exists; the slot is then
        // emptied because theApp outlives the test.
        m_Dialog.reset();
        SetModalDialogDriver({});
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_pUsb2.reset();
        camera.m_Type = camera.m_Kind = 0;
    }
    // Puts a new simulation of the kind in slot 0 and zeroes the gain and exposure, so that values
    // from an earlier camera don't carry over. It must come before Open, and tests that loop over
    // kinds call it again for each one.
    CSimUsb2Camera* Attach(int32_t kind)
    {
        CCameraContext& camera = theApp.m_Camera[0];
        m_Sim = InstallSimUsb2(camera, kind);
        camera.m_Type = kind;
        camera.m_GlobalGain = 0;
        camera.m_Exposure = 0;
        return m_Sim;
    }
    // Builds the dialog without running it modally, so a test can go on working its controls. The
    // returned reference is good until the next Open or TearDown, since m_Dialog owns the dialog
    // and replaces it.
    template <class Dialog>
    Dialog& Open()
    {
        auto dialog = std::make_unique<Dialog>();
        Dialog& shown = *dialog;
        m_Dialog = std::move(dialog);
        m_Sim->ClearCalls();
        return shown;
    }
    // Finds a control by its id, which is stored in decimal as its object name. A missing control
    // or a wrong type is reported with its id; ASSERT can't be used here because the function
    // returns a value.
    template <class T>
    T* Control(int id) const
    {
        T* control = m_Dialog->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // setText emits textChanged but not textEdited, so the dialog has to react to the former for
    // these tests to see any writes.
    void Type(int editId, int value) const { Control<QLineEdit>(editId)->setText(QString::number(value)); }
    // The FPGA writes since the last clear, in order.
    Writes FpgaWrites() const
    {
        Writes writes;
        for (const std::string& call : m_Sim->Calls()) {
            unsigned reg = 0;
            unsigned value = 0;
            // Both numbers must parse for the call to count, so reads and calls of other names
            // drop out.
            if (std::sscanf(call.c_str(), "WriteFpgaRegister(%u, %u)", &reg, &value) == 2)
                writes.emplace_back(reg, value);
        }
        return writes;
    }
    uint32_t Reg(uint32_t reg) const
    {
        uint32_t value = 0;
        m_Sim->fpga.Read(reg, &value);
        return value;
    }
    // Calls other than reads, in the form the save transcript compares.
    std::vector<std::string> SaveCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_Sim->Calls()) {
            // The sensor read is kept along with the writes because its place in the sequence is
            // part of what the save is compared on.
            if (call.rfind("WriteFpgaRegister", 0) == 0 || call.rfind("ReadSensorRegister", 0) == 0)
                calls.push_back(call);
        }
        return calls;
    }

    CDialogTestEnvironment m_Env;
    // Borrowed from the camera slot and replaced by each Attach; it must not be used after the
    // slot is reset.
    CSimUsb2Camera* m_Sim = nullptr;
    std::unique_ptr<QDialog> m_Dialog;
};

// This layout wraps a centre to eleven bits: 3000 is 0xBB8, and 3000 - 2048 = 952 = 0x3B8. The low
// byte 0xB8 goes in the upper half of register 80, and the top bits, 3, join the on bit 0x80 in
// register 82, giving 0x0083.
TEST_F(MonitorOutputDlgTest, ACentreTypedPastElevenBitsWritesOnlyItsTwoRegisters)
{
    Attach(120);
    m_Sim->fpga.Write(82, 0x0080);  // figure 1 on
    Open<CImageSetDlgVGA>();
    Type(1502, 3000);
    EXPECT_EQ(FpgaWrites(), (Writes{{80, 0xB800}, {82, 0x0083}}));
    EXPECT_EQ(Control<CTrackBar>(1501)->value(), 952);
    EXPECT_EQ(Control<CSpinButtonCtrl>(1503)->GetPos(), 952);

    // Centre Y of the same figure leaves the on bit and centre X.
    m_Sim->ClearCalls();
    Type(1505, 5);
    // Centre Y's low byte is the upper half of register 82, so 5 turns 0x0083 into 0x0583; its top
    // bits, here 0, go to register 84.
    EXPECT_EQ(FpgaWrites(), (Writes{{82, 0x0583}, {84, 0x0000}}));
}

TEST_F(MonitorOutputDlgTest, DefaultsFromZeroedRegisters)
{
    Attach(120);
    Open<CImageSetDlgVGA>();
    Control<QPushButton>(1095)->click();
    // Both figures hold their fields in the same sequence, but figure 1's is shifted by one byte.
    // Its centre X of 360 = 0x168 is split into 0x68 in the upper half of register 80 and 1 in the
    // lower half of 82. Figure 2's centre X of 920 = 0x398 fits whole in register 64, beside the
    // on bit 0x8000.
    const uint32_t one[6] = {0x6800, 0x6881, 0xB401, 0xB400, 0x0000, 0x00FF};
    const uint32_t two[6] = {0x8398, 0x0168, 0x00B4, 0x00B4, 0x00FF, 0x0000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Reg(80 + 2 * i), one[i]) << 80 + 2 * i;
        EXPECT_EQ(Reg(64 + 2 * i), two[i]) << 64 + 2 * i;
    }
    for (uint32_t reg : {98u, 100u, 102u})
        EXPECT_EQ(Reg(reg), 256u) << reg;
    EXPECT_TRUE(Control<QCheckBox>(1117)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(1118)->isChecked());
    auto& vga = static_cast<CImageSetDlgVGA&>(*m_Dialog);
    EXPECT_EQ(vga.FigureColour(0), RGB(0, 255, 0));
    EXPECT_EQ(vga.FigureColour(1), RGB(255, 0, 0));
}

// In this layout figure 2's registers lie 128 above figure 1's: 17 and 145 switch them on, 20 and
// 148 hold centre X, 24 and 152 the colour index. The two presets put bits in shared registers
// that Defaults has to leave alone.
TEST_F(MonitorOutputDlgTest, SecondLayoutDefaultsAndTheLastPaletteCell)
{
    Attach(121);
    m_Sim->fpga.Write(24, 0xA5);  // colour index 5, upper bits not ours
    m_Sim->fpga.Write(22, 0x38);
    Open<CImageSetDlgVGA2>();
    Control<QPushButton>(1095)->click();
    EXPECT_EQ(Reg(17), 1u);
    EXPECT_EQ(Reg(145), 1u);
    EXPECT_EQ(Reg(20), 360u);
    EXPECT_EQ(Reg(148), 920u);
    // 180 is 0xB4, whose low three bits are 4; added to the preset 0x38 that makes 0x3C.
    EXPECT_EQ(Reg(22), 0x3Cu);  // radius 180's low three bits, the rest kept
    EXPECT_EQ(Reg(23), 4u);
    EXPECT_EQ(Control<QLineEdit>(1508)->text(), QStringLiteral("4"));
    EXPECT_EQ(Control<QLineEdit>(1611)->text(), QStringLiteral("4"));
    // Only the colour index in the low four bits goes to 0; the upper 0xA of the preset stays.
    EXPECT_EQ(Reg(24), 0xA0u);
    EXPECT_EQ(Reg(152), 0u);
    auto& vga2 = static_cast<CImageSetDlgVGA2&>(*m_Dialog);
    EXPECT_EQ(vga2.ColourIndex(0), 0);

    // A field of inner width 150: the last pixel picks index 15.
    auto* field = Control<QFrame>(1120);
    // The fixed width of 152 leaves a one-pixel frame on either side, so x = 150 is inner offset
    // 149 and x = 1 is offset 0. Sixteen cells over 150 pixels are about 9.4 pixels wide, which
    // puts offset 149 in cell 15, the last valid index.
    field->setFixedSize(152, 20);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(vga2.ColourIndex(1), 15);
    EXPECT_EQ(Reg(152), 15u);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, 10));
    EXPECT_EQ(Reg(152), 0u);
}

// Unlike the first layout, this one limits a centre to 0 to 2047 instead of wrapping it: 70000 cut
// to eleven bits would give 368, but 2047 is expected in the register, the edit field and the
// slider alike.
TEST_F(MonitorOutputDlgTest, SecondLayoutCentresStayInTheirRowsRange)
{
    Attach(124);
    Open<CImageSetDlgVGA2>();
    Type(1502, 70000);
    EXPECT_EQ(Reg(20), 2047u);
    EXPECT_EQ(Control<QLineEdit>(1502)->text(), QStringLiteral("2047"));
    EXPECT_EQ(Control<CTrackBar>(1501)->value(), 2047);
    Type(1605, -3);
    EXPECT_EQ(Reg(146), 0u);
}

// Bit 0 of register 96 selects monochrome output. It is preset before Open to check the state at
// start-up, and later toggled through check box 4500 to check that the controls follow in both
// directions.
TEST_F(MonitorOutputDlgTest, MonochromeOutputDisablesWhiteBalanceAndGains)
{
    for (bool second : {false, true}) {
        Attach(second ? 121 : 120);
        m_Sim->fpga.Write(96, 1);
        if (second)
            Open<CImageSetDlgVGA2>();
        else
            Open<CImageSetDlgVGA>();
        EXPECT_FALSE(Control<QCheckBox>(4514)->isEnabled()) << second;
        for (int id : {4004, 4005, 4006, 4010, 4012})
            EXPECT_FALSE(Control<QWidget>(id)->isEnabled()) << second << " " << id;
        EXPECT_TRUE(Control<QWidget>(4031)->isEnabled());
    }
    // Colour output chosen: the gain rows come back with the registers' values.
    Attach(120);
    m_Sim->fpga.Write(96, 1);
    // A value other than zero shows that the slider is filled from the register when colour output
    // returns.
    m_Sim->fpga.Write(100, 300);
    Open<CImageSetDlgVGA>();
    Control<QCheckBox>(4500)->click();
    EXPECT_TRUE(Control<QCheckBox>(4514)->isEnabled());
    EXPECT_TRUE(Control<QWidget>(4007)->isEnabled());
    EXPECT_EQ(Control<CTrackBar>(4007)->value(), 300);
    EXPECT_EQ(Reg(96), 0u);
    Control<QCheckBox>(4500)->click();
    EXPECT_FALSE(Control<QCheckBox>(4514)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(4007)->isEnabled());
    EXPECT_EQ(Reg(96), 1u);
}

// Typing past the spin button's upper limit must store and send the limit itself, as the last
// camera call. The four colour gains must then equal that same limit after each channel's own
// clamp, for every kind from 120 to 128.
TEST_F(MonitorOutputDlgTest, ManualGainKeepsColourGainsInRange)
{
    for (int32_t kind = 120; kind <= 128; ++kind) {
        Attach(kind);
        CCameraContext& camera = theApp.m_Camera[0];
        // These four kinds use the second layout, the other five the first.
        if (kind == 121 || kind == 124 || kind == 126 || kind == 128)
            Open<CImageSetDlgVGA2>();
        else
            Open<CImageSetDlgVGA>();
        const int max = Control<CSpinButtonCtrl>(4033)->Upper();
        Type(4032, max + 1000);
        EXPECT_EQ(camera.m_GlobalGain, max) << kind;
        EXPECT_EQ(m_Sim->LastCall(), "SetGlobalGain(" + std::to_string(max) + ")") << kind;
        for (int32_t channel = 0; channel < 4; ++channel)
            EXPECT_EQ(camera.m_ColorGain[channel], ClampColorGain(camera, channel, max)) << kind << " " << channel;
    }
}

// Registers hold several fields, so changing one means reading the rest first. When that read
// fails, a write would overwrite the neighbouring fields with made-up values; the dialog must
// write nothing and show the old state again.
TEST_F(MonitorOutputDlgTest, FailedReadsWriteNothing)
{
    Attach(120);
    m_Sim->fpga.Fail(84);  // one register of figure 1
    m_Sim->fpga.Write(96, 0);
    Open<CImageSetDlgVGA>();
    // Figure 1 could not be read: disabled, and untouched by Defaults.
    EXPECT_FALSE(Control<QCheckBox>(1117)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(1502)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1118)->isEnabled());
    Control<QPushButton>(1095)->click();
    // Figure 1 occupies registers 80 to 90, so Defaults may still write figure 2 and the gains.
    for (const auto& write : FpgaWrites())
        EXPECT_TRUE(write.first < 80 || write.first > 90) << write.first;

    // Register 96 fails now: the check box goes back, nothing is written.
    m_Sim->fpga.Fail(96);
    // Defaults has just written registers; without this clear the empty-log checks below would
    // fail.
    m_Sim->ClearCalls();
    const bool was = Control<QCheckBox>(4514)->isChecked();
    Control<QCheckBox>(4514)->click();
    EXPECT_EQ(Control<QCheckBox>(4514)->isChecked(), was);
    Control<QCheckBox>(4515)->click();
    EXPECT_TRUE(FpgaWrites().empty());

    // The still-picture register fails: live and snapshot write nothing.
    m_Sim->fpga.Fail(162);
    Control<QPushButton>(1099)->click();
    Control<QCheckBox>(1100)->click();
    EXPECT_TRUE(Control<QCheckBox>(1100)->isChecked());
    EXPECT_TRUE(FpgaWrites().empty());
}

// Register 228 is written last in a save, so its failed read can stop the first write only if both
// registers are read up front.
TEST_F(MonitorOutputDlgTest, SaveStopsBeforeItsFirstWriteWhenARegisterCannotBeRead)
{
    for (uint32_t failing : {162u, 228u}) {
        Attach(120);
        m_Sim->fpga.Write(162, 0x10);
        Open<CImageSetDlgVGA>();
        // The failure is set after opening, so the dialog starts normally and only the save meets
        // it.
        m_Sim->fpga.Fail(failing);
        CMessageBoxRecorder boxes(IDYES);
        Control<QPushButton>(1089)->click();
        EXPECT_TRUE(FpgaWrites().empty()) << failing;
        EXPECT_EQ(boxes.Count(), 1u) << failing;
    }
}

// Exposure and gain are saved as high and low byte: 300 = 256 + 44 gives 1 in register 193 and 44
// in 194, and a gain of 20 gives 0 and 20 in 196 and 197. Register 228, preset to 6, ends each
// save with bit 0 set and then restored: 7, 6.
TEST_F(MonitorOutputDlgTest, SaveTranscriptsByKind)
{
    struct {
        int32_t kind;
        bool second;
        std::vector<std::string> calls;
    } cases[] = {
        {120, false, {"WriteFpgaRegister(192, 9)", "WriteFpgaRegister(193, 1)", "WriteFpgaRegister(194, 44)",
                      "WriteFpgaRegister(195, 53)", "WriteFpgaRegister(196, 0)", "WriteFpgaRegister(197, 20)",
                      "ReadSensorRegister(32)", "WriteFpgaRegister(198, 32)", "WriteFpgaRegister(199, 18)",
                      "WriteFpgaRegister(200, 4660)", "WriteFpgaRegister(228, 7)", "WriteFpgaRegister(228, 6)"}},
        {125, false, {"WriteFpgaRegister(192, 1)", "WriteFpgaRegister(193, 1)", "WriteFpgaRegister(194, 44)",
                      "WriteFpgaRegister(195, 2)", "WriteFpgaRegister(196, 0)", "WriteFpgaRegister(197, 20)",
                      "WriteFpgaRegister(228, 7)", "WriteFpgaRegister(228, 6)"}},
        {128, true, {"WriteFpgaRegister(193, 1)", "WriteFpgaRegister(194, 44)", "WriteFpgaRegister(196, 0)",
                     "WriteFpgaRegister(197, 20)", "WriteFpgaRegister(228, 7)", "WriteFpgaRegister(228, 6)"}},
    };
    for (const auto& c : cases) {
        Attach(c.kind);
        CCameraContext& camera = theApp.m_Camera[0];
        m_Sim->fpga.Write(162, 0x10);
        m_Sim->fpga.Write(228, 6);
        m_Sim->sensor.Write(32, 0x1234);
        if (c.second)
            Open<CImageSetDlgVGA2>();
        else
            Open<CImageSetDlgVGA>();
        // Set after Open, so these are the values the save finds, whatever the dialog did while
        // starting.
        camera.m_Exposure = 300;
        camera.m_GlobalGain = 20;
        CMessageBoxRecorder boxes(IDYES);
        Control<QPushButton>(1089)->click();
        EXPECT_EQ(SaveCalls(), c.calls) << c.kind;
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3245));
        EXPECT_EQ(boxes.Calls()[0].type & 0xF, MB_YESNO);
        // No: nothing.
        m_Sim->ClearCalls();
        // The recorder answers yes by default; the queued no applies to the next question.
        boxes.QueueAnswer(IDNO);
        Control<QPushButton>(1089)->click();
        EXPECT_TRUE(FpgaWrites().empty()) << c.kind;
    }
}

// On kind 120 a snapshot leaves the live picture, and a save then asks its question and refuses.
// On kind 123 the snapshot button writes nothing, so the save goes through at once.
TEST_F(MonitorOutputDlgTest, SaveIsRefusedAfterASnapshotUntilTheLivePicture)
{
    for (int32_t kind : {120, 123}) {
        Attach(kind);
        m_Sim->fpga.Write(162, 0x10);
        Open<CImageSetDlgVGA>();
        Control<QPushButton>(1099)->click();
        if (kind == 120) {
            EXPECT_EQ(FpgaWrites(), (Writes{{162, 0}, {162, 1}, {162, 0}}));
            EXPECT_FALSE(Control<QCheckBox>(1100)->isChecked());
        } else {
            EXPECT_TRUE(FpgaWrites().empty());
        }
        CMessageBoxRecorder boxes(IDYES);
        m_Sim->ClearCalls();
        Control<QPushButton>(1089)->click();
        if (kind == 120) {
            // The first box is the question, answered yes, and the second the refusal with its
            // warning icon.
            ASSERT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(boxes.Calls()[1].text, theApp.LoadText(3246));
            EXPECT_EQ(boxes.Calls()[1].type & 0xF0, MB_ICONEXCLAMATION);
            EXPECT_TRUE(FpgaWrites().empty());
            Control<QCheckBox>(1100)->click();
            EXPECT_EQ(Reg(162), 0x12u);
            EXPECT_TRUE(Control<QCheckBox>(1100)->isChecked());
            m_Sim->ClearCalls();
            Control<QPushButton>(1089)->click();
            // One more box than before: the question alone, with no refusal after it.
            EXPECT_EQ(boxes.Count(), 3u);
        }
        EXPECT_FALSE(FpgaWrites().empty()) << kind;
    }
}

TEST_F(MonitorOutputDlgTest, ColourChoiceWritesTheColourRegisters)
{
    Attach(120);
    Open<CImageSetDlgVGA>();
    const COLORCHOOSER previous = SetColorChooser([](QWidget*, COLORREF* colour) {
        *colour = RGB(1, 2, 3);
        return true;
    });
    QTest::mouseClick(Control<QFrame>(1120), Qt::LeftButton, {}, QPoint(3, 3));
    SetColorChooser(previous);
    // Red is the low byte and green the high byte of register 72, and blue goes to 74: RGB(1, 2,
    // 3) becomes 0x0201 and 0x0003.
    EXPECT_EQ(FpgaWrites(), (Writes{{72, 0x0201}, {74, 0x0003}}));
}

// Every control with an id as it shows: enabled, checked, its text or value
// and range.
std::vector<std::string> ControlStates(const QDialog& dialog)
{
    std::vector<std::string> states;
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty())
            continue;
        std::string state = control->objectName().toStdString() + (control->isEnabled() ? " on" : " off");
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            state += button->isChecked() ? " checked" : "";
        if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            state += " " + edit->text().toStdString();
        if (const auto* slider = qobject_cast<const CTrackBar*>(control))
            state += " " + std::to_string(slider->value()) + "/" + std::to_string(slider->maximum());
        if (const auto* spin = qobject_cast<const CSpinButtonCtrl*>(control))
            state += " " + std::to_string(spin->GetPos()) + "/" + std::to_string(spin->Upper());
        states.push_back(state);
    }
    return states;
}

// A dialog opened again on another camera (as the fuzz target keeps one)
// shows what a dialog made on that camera shows, and goes on as it does:
// the figure disabled on the first camera comes back, and a failed read of
// the output flags puts the check boxes back to what the second camera gave.
TEST_F(MonitorOutputDlgTest, ADialogOpenedAgainIsANewOne)
{
    for (int32_t kind : {120, 121}) {
        const bool second = kind == 121;
        // The return type is spelled out because the two branches return different pointer types,
        // which a lambda can't deduce.
        auto make = [second]() -> std::unique_ptr<CImageSetDlgVGABase> {
            if (second)
                return std::make_unique<CImageSetDlgVGA2>();
            return std::make_unique<CImageSetDlgVGA>();
        };
        Attach(kind);
        m_Sim->fpga.Fail(second ? 18 : 84);  // a register of figure 1
        m_Sim->fpga.Write(96, 1);            // monochrome
        const std::unique_ptr<CImageSetDlgVGABase> kept = make();
        // The typed value and the colour click give the kept dialog a state of its own, which
        // Reopen has to discard.
        kept->findChild<QLineEdit*>(QStringLiteral("1605"))->setText(QStringLiteral("7"));
        if (auto* colour = kept->findChild<QCheckBox*>(QStringLiteral("4500")))
            colour->click();

        Attach(kind);
        m_Sim->fpga.Write(96, second ? 0 : 2);  // colour, automatic white balance
        m_Sim->fpga.Write(98, 300);
        kept->Reopen();
        // Made after Reopen on the same camera, so both dialogs read the same registers. They are
        // locals, so they are destroyed before TearDown empties the slot.
        const std::unique_ptr<CImageSetDlgVGABase> fresh = make();
        EXPECT_EQ(ControlStates(*kept), ControlStates(*fresh)) << kind;

        // With the read failing, each dialog has to fall back on the flags it remembers; any left
        // from the first camera would show up as a difference.
        m_Sim->fpga.Fail(96);
        for (CImageSetDlgVGABase* dialog : {kept.get(), fresh.get()})
            dialog->findChild<QCheckBox*>(QStringLiteral("4514"))->click();
        EXPECT_EQ(ControlStates(*kept), ControlStates(*fresh)) << kind;
    }
}

TEST_F(MonitorOutputDlgTest, TheControlPanelOpensTheDialogOfTheKindsLayout)
{
    for (int32_t kind : {120, 121}) {
        Attach(kind);
        CControlDlg panel;
        panel.Create(&m_Env.m_Main);
        panel.resize(200, 2000);
        std::string made;
        // Runs in place of the modal loop while OnItemAction is opening the dialog. The name stays
        // empty unless the resource id and the class agree.
        SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
            if (id == IDD_IMAGESET_VGA && dynamic_cast<CImageSetDlgVGA*>(&dialog))
                made = "vga";
            else if (id == IDD_IMAGESET_VGA2 && dynamic_cast<CImageSetDlgVGA2*>(&dialog))
                made = "vga2";
            auto* on = dialog.findChild<QCheckBox*>(QStringLiteral("1118"));
            // Switches figure 2 on. The register checked at the end keeps the value although the
            // dialog is then rejected, since the click writes at once.
            on->click();
            dialog.reject();
        });
        panel.OnItemAction(8, 0);
        // The driver captures this iteration's locals by reference, so it must be removed before
        // they go out of scope.
        SetModalDialogDriver({});
        EXPECT_EQ(made, kind == 120 ? "vga" : "vga2");
        EXPECT_EQ(Reg(kind == 120 ? 64 : 145), kind == 120 ? 0x8000u : 1u) << kind;
    }
}

}  // namespace
}  // namespace zmtest
