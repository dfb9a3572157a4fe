// The converter settings dialog on a simulated box: what it shows when it
// opens, what each control sends to the box (once per change), Default,
// OK and Cancel.
#include "dialogs/ImageSetDlgCnv.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ConverterBoxRig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace zmtest {
namespace {

using Blocks = std::vector<std::vector<uint8_t>>;

// Decoder registers of the four picture rows.
constexpr uint32_t kPictureRegs[CNVROW_PICTURE_COUNT] = {9, 12, 11, 10};

// Attach comes first, then any register values a test wants, then Open, since the dialog reads the
// box while it is being built. The controls are driven directly and the dialog is not run modally.
// Sliders, edits and spin buttons of a row have consecutive numbers: 4013, 4014 and 4015 for the
// first, three more for each row after it.
class ImageSetDlgCnvTest : public testing::Test {
protected:
    // Camera 1 is the box of kind `kind`, its software-filter settings set.
    void Attach(int32_t kind)
    {
        // The flag picks the fixed variant of the box, kind 130.
        m_Rig = std::make_unique<CConverterBoxRig>(kind == 130);
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_Type = camera.m_Kind = kind;
        // The box moves to the camera, while the rig keeps the simulated device, through which the
        // tests set registers and read what was sent.
        camera.m_pUsb2 = std::move(m_Rig->box);
        // Six different values, none of them a default, so a test can tell which settings the
        // dialog overwrites and which it keeps.
        camera.m_Brightness = 40;
        camera.m_Contrast = 50;
        camera.m_Hue = 60;
        camera.m_Saturation = 70;
        camera.m_Sharpness = 5;
        camera.m_Gamma = 150;
    }
    void TearDown() override
    {
        // The dialog goes first because it works on the camera's box, then the box; the rig with
        // the device behind it outlives both.
        m_Dialog.reset();
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_pUsb2.reset();
        camera.m_Type = camera.m_Kind = 0;
    }
    CImageSetDlgCnv& Open()
    {
        m_Dialog = std::make_unique<CImageSetDlgCnv>();
        return *m_Dialog;
    }
    template <class T>
    T* Control(int id) const
    {
        // Controls are found by their number as object name. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        T* control = m_Dialog->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    QString EditText(int id) const { return Control<QLineEdit>(id)->text(); }
    // The register writes the box received, in order.
    Blocks Writes() const { return m_Rig->Writes(); }
    uint8_t Reg(uint32_t reg) const { return m_Rig->Reg(reg); }
    void Clear() const { m_Rig->device->ClearTranscript(); }

    CDialogTestEnvironment m_Env;
    std::unique_ptr<CConverterBoxRig> m_Rig;
    std::unique_ptr<CImageSetDlgCnv> m_Dialog;
};

TEST_F(ImageSetDlgCnvTest, FixedBoxDisablesEveryRadioAndShowsZeroes)
{
    Attach(130);
    // A value the dialog must not show: the rows below have to read 0 although the register holds
    // 99.
    m_Rig->SetReg(9, 99);
    CImageSetDlgCnv& dialog = Open();
    for (int id : {1124, 1125, 1126, 1127, 1128, 1129, 1172, 1173, 1175, 1176, 1177, 1178}) {
        EXPECT_FALSE(Control<QRadioButton>(id)->isEnabled()) << id;
    }
    for (int id : {4014, 4017, 4020, 4023}) {
        EXPECT_EQ(EditText(id), "0") << id;
        EXPECT_EQ(Control<CTrackBar>(id - 1)->value(), 0) << id;
    }
    EXPECT_EQ(EditText(4026), "5");
    EXPECT_EQ(EditText(4029), "150");
    EXPECT_EQ(dialog.m_Channel, -1);
    for (int id = 1124; id <= 1129; ++id)
        EXPECT_FALSE(Control<QRadioButton>(id)->isChecked()) << id;
    // Disabled does not mean unchecked: standard and sampling still show a choice, while no
    // channel radio is checked.
    EXPECT_TRUE(Control<QRadioButton>(1175)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1173)->isChecked());
    const CCameraContext& camera = theApp.m_Camera[0];
    // The four settings began at 40, 50, 60 and 70, so opening the dialog alone has cleared them.
    // Sharpness and gamma kept their values, as the edits above show.
    EXPECT_EQ(camera.m_Brightness + camera.m_Contrast + camera.m_Hue + camera.m_Saturation, 0);
    EXPECT_EQ(camera.FrameSettings()->Brightness, 0);
    // Its Cancel changes nothing in the box either.
    dialog.OnCancel();
    EXPECT_TRUE(m_Rig->Commands().empty());
}

TEST_F(ImageSetDlgCnvTest, OpensWithTheBoxValues)
{
    Attach(129);
    // Given in row order, while the registers run 9, 12, 11, 10; four different values reveal a
    // row tied to the wrong register.
    const uint8_t values[CNVROW_PICTURE_COUNT] = {10, 20, 30, 40};
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r)
        m_Rig->SetReg(kPictureRegs[r], values[r]);
    // Channels count from 0 and their radios from 1124, so channel 3 is radio 1127.
    theApp.m_Camera[0].m_pUsb2->SetChannel(3);
    m_Rig->SetReg(40, 3);  // PAL, square pixels
    // Drops what the preparation sent, so the check for no writes at the end covers the opening
    // alone.
    Clear();
    CImageSetDlgCnv& dialog = Open();
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r) {
        const int edit = 4014 + 3 * r;
        EXPECT_EQ(EditText(edit), QString::number(values[r])) << edit;
        EXPECT_EQ(Control<CTrackBar>(edit - 1)->value(), values[r]) << edit;
        EXPECT_EQ(Control<CSpinButtonCtrl>(edit + 1)->GetPos(), values[r]) << edit;
        EXPECT_EQ(dialog.m_SavedPicture[r], values[r]);
    }
    EXPECT_TRUE(Control<QRadioButton>(1127)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1176)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1172)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1124)->isEnabled());
    EXPECT_EQ(dialog.m_SavedChannel, 3);
    EXPECT_EQ(EditText(4026), "5");
    EXPECT_EQ(EditText(4029), "150");
    EXPECT_EQ(Control<CTrackBar>(4028)->minimum(), 1);
    EXPECT_EQ(Control<CTrackBar>(4028)->maximum(), 200);
    EXPECT_EQ(Control<CTrackBar>(4025)->maximum(), 30);
    // The setting is 0 although the register holds 10: the picture value stays in the box and is
    // not copied to the camera.
    EXPECT_EQ(theApp.m_Camera[0].m_Brightness, 0);
    // Nothing reached the box while the dialog filled its controls.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ImageSetDlgCnvTest, EachChangeReachesTheBoxOnce)
{
    Attach(129);
    Open();
    Clear();
    Control<CTrackBar>(4013)->setValue(77);  // slider
    // The second byte is the register and the third the value. The full list is compared, so a
    // second write caused by the edit or spin button following the slider would fail here.
    EXPECT_EQ(Writes(), (Blocks{{4, 9, 77}}));
    Clear();
    Control<CSpinButtonCtrl>(4018)->UpButton()->click();  // contrast 128 -> 129
    EXPECT_EQ(Writes(), (Blocks{{4, 12, 129}}));
    EXPECT_EQ(Control<CTrackBar>(4016)->value(), 129);
    Clear();
    Control<QLineEdit>(4020)->setText("45");  // typed
    EXPECT_EQ(Writes(), (Blocks{{4, 11, 45}}));
    EXPECT_EQ(Control<CTrackBar>(4019)->value(), 45);
    Clear();
    // The typed 300 is cut to 255 before it is sent.
    Control<QLineEdit>(4023)->setText("300");  // past the end: the box gets the end
    EXPECT_EQ(Writes(), (Blocks{{4, 10, 255}}));
    Clear();
    // Sharpness and gamma belong to the software filter: they go to the camera's settings and send
    // nothing to the box.
    Control<QLineEdit>(4026)->setText("7");
    Control<QLineEdit>(4029)->setText("90");
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(theApp.m_Camera[0].m_Sharpness, 7);
    EXPECT_EQ(theApp.m_Camera[0].m_Gamma, 90);
    EXPECT_EQ(theApp.m_Camera[0].FrameSettings()->Gamma, 90);
    EXPECT_EQ(theApp.m_Camera[0].m_Brightness, 0);  // the box's rows leave the settings alone
}

TEST_F(ImageSetDlgCnvTest, CancelBringsBackChannelAndPictureButNotStandardOrSampling)
{
    Attach(129);
    theApp.m_Camera[0].m_pUsb2->SetChannel(2);
    const uint8_t before[CNVROW_PICTURE_COUNT] = {11, 22, 33, 44};
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r)
        m_Rig->SetReg(kPictureRegs[r], before[r]);
    Open();
    // Two clicks, channel 5 and then 1, so Cancel has to return to the channel found on opening,
    // 2, and not to the one before the last click.
    Control<QRadioButton>(1129)->click();
    Control<QRadioButton>(1125)->click();
    Control<CTrackBar>(4013)->setValue(200);
    Control<QLineEdit>(4017)->setText("3");
    Control<CSpinButtonCtrl>(4021)->DownButton()->click();
    Control<QLineEdit>(4023)->setText("250");
    Control<QRadioButton>(1177)->click();  // PAL(M)
    Control<QRadioButton>(1173)->click();  // BT601
    // Shows that the changes had reached the box; without this, the restored values below would
    // prove nothing.
    EXPECT_EQ(theApp.m_Camera[0].m_pUsb2->GetChannel(), 1);
    EXPECT_EQ(Reg(9), 200);
    EXPECT_EQ(Reg(10), 250);
    Control<QPushButton>(2)->click();
    EXPECT_EQ(m_Dialog->result(), QDialog::Rejected);
    EXPECT_EQ(theApp.m_Camera[0].m_pUsb2->GetChannel(), 2);
    for (int32_t r = 0; r < CNVROW_PICTURE_COUNT; ++r)
        EXPECT_EQ(Reg(kPictureRegs[r]), before[r]) << kPictureRegs[r];
    EXPECT_EQ(Reg(40), 6);  // PAL(M) with BT.601 stays
    EXPECT_EQ(Reg(13) & 0x80, 0);
}

TEST_F(ImageSetDlgCnvTest, DefaultSendsTheMiddleValuesOnce)
{
    Attach(129);
    Open();
    Clear();
    Control<QPushButton>(1095)->click();
    // One block per picture row, in row order. Hue goes to 0 and its block has no value byte, so
    // it is two bytes long.
    EXPECT_EQ(Writes(), (Blocks{{4, 9, 128}, {4, 12, 128}, {4, 11}, {4, 10, 128}}));
    const CCameraContext& camera = theApp.m_Camera[0];
    // The 128s belong to the box only; the camera's own four settings stay at 0 so that the
    // picture is not adjusted twice.
    EXPECT_EQ(camera.m_Brightness + camera.m_Contrast + camera.m_Hue + camera.m_Saturation, 0);
    EXPECT_EQ(camera.m_Sharpness, 0);
    EXPECT_EQ(camera.m_Gamma, 100);
    EXPECT_EQ(camera.FrameSettings()->Gamma, 100);
    const char* shown[CNVROW_COUNT] = {"128", "128", "0", "128", "0", "100"};
    for (int32_t r = 0; r < CNVROW_COUNT; ++r) {
        EXPECT_EQ(EditText(4014 + 3 * r), shown[r]) << r;
        EXPECT_EQ(Control<CTrackBar>(4013 + 3 * r)->value(), QString(shown[r]).toInt()) << r;
    }
}

TEST_F(ImageSetDlgCnvTest, OkWritesNothingAndKeepsTheCheckedChannel)
{
    Attach(129);
    CImageSetDlgCnv& dialog = Open();
    Control<QRadioButton>(1128)->click();
    Control<CTrackBar>(4013)->setValue(90);
    Clear();
    Control<QPushButton>(1)->click();
    // Each change was sent when it was made, so OK has nothing left to send. Commands() being
    // empty also rules out reads.
    EXPECT_TRUE(m_Rig->Commands().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Radio 1128 is channel 4, and the dialog still holds it after closing.
    EXPECT_EQ(dialog.m_Channel, 4);
    EXPECT_EQ(Reg(9), 90);
}

TEST_F(ImageSetDlgCnvTest, TheRunnerMakesItForItsTemplate)
{
    Attach(129);
    // Stays null if the driver is not called, which makes the final comparison fail instead of
    // passing unnoticed.
    const char* made = nullptr;
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        // Both the type of the dialog and the template number handed to the driver must match.
        made = dynamic_cast<CImageSetDlgCnv*>(&dialog) && id == IDD_IMAGESET_CNV ? "converter" : "other";
        dialog.reject();
    });
    EXPECT_EQ(RunModalDialog(IDD_IMAGESET_CNV, nullptr), IDCANCEL);
    // The driver holds a reference to the local variable made, so it has to be removed before the
    // test returns.
    SetModalDialogDriver({});
    EXPECT_STREQ(made, "converter");
}

}  // namespace
}  // namespace zmtest
