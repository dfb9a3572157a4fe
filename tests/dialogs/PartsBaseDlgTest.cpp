// The parameter-panel base: a row of slider, edit and spin set up by id, the
// value round trip from each control to the camera record and the camera,
// and Enter and Escape inside a panel.
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PartsBaseDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/GainRowPanel.h"
#include "tests/support/SimCameras.h"

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zmtest {
namespace {

constexpr int kSlider = kRowSlider;
constexpr int kEdit = kRowEdit;
constexpr int kSpin = kRowSpin;

class PartsBaseDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        m_Camera = InstallSimJ5(camera, 19);
        camera.m_Type = 19;
        camera.m_GlobalGain = 30;
    }
    void TearDown() override
    {
        m_Panel.reset();
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_pJ5.reset();
        camera.m_Type = camera.m_Kind = 0;
    }
    CGainRowPanel& Make(int min, int max)
    {
        m_Panel = std::make_unique<CGainRowPanel>(min, max);
        m_Panel->Create();
        return *m_Panel;
    }
    template <class T>
    T* Control(int id) const
    {
        T* control = m_Panel->Control<T>(id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    int Sends(uint32_t value) const
    {
        const auto calls = m_Camera->Calls();
        return int(std::count(calls.begin(), calls.end(), CallText("SetGlobalGain", value)));
    }

    CDialogTestEnvironment m_Env;
    CSimJ5Camera* m_Camera = nullptr;
    std::unique_ptr<CGainRowPanel> m_Panel;
};

TEST_F(PartsBaseDlgTest, TheSliderPagesAFifthOfItsRangeAtMost10000)
{
    struct {
        int min, max, page;
    } cases[] = {{0, 100000, 10000}, {0, 400, 80}, {0, 3, 1}, {-50000, 50000, 10000}, {1, 51, 10}};
    for (const auto& c : cases) {
        Make(c.min, c.max);
        const CTrackBar* slider = Control<CTrackBar>(kSlider);
        EXPECT_EQ(slider->pageStep(), c.page) << c.min << ".." << c.max;
        EXPECT_EQ(slider->minimum(), c.min);
        EXPECT_EQ(slider->maximum(), c.max);
        EXPECT_EQ(Control<CSpinButtonCtrl>(kSpin)->Upper(), c.max);
    }
}

TEST_F(PartsBaseDlgTest, SetUpShowsThePositionSendsNothingAndKeepsAnExistingBuddy)
{
    CGainRowPanel& panel = Make(0, 400);
    EXPECT_TRUE(m_Camera->Calls().empty());
    EXPECT_EQ(Control<QLineEdit>(kEdit)->text(), "30");
    EXPECT_EQ(Control<CTrackBar>(kSlider)->value(), 30);
    auto* spin = Control<CSpinButtonCtrl>(kSpin);
    EXPECT_EQ(spin->Buddy(), Control<QLineEdit>(kEdit));
    EXPECT_EQ(spin->GetPos(), 30);

    // A second set-up (a refresh) keeps the buddy the spin has.
    CNumberEdit other(14100, &panel);
    spin->SetBuddy(&other);
    panel.SetupSliderRow(kSlider, kEdit, kSpin, 0, 70000, 60000, 0);
    EXPECT_EQ(spin->Buddy(), &other);
    EXPECT_EQ(spin->Upper(), 70000);  // 32-bit range and position
    EXPECT_EQ(spin->GetPos(), 60000);

    // Without a slider only the spin and the edit are set up.
    const int before = Control<CTrackBar>(kSlider)->maximum();
    panel.SetupSliderRow(0, kEdit, kSpin, -5, 5, -3, 0);
    EXPECT_EQ(Control<CTrackBar>(kSlider)->maximum(), before);
    EXPECT_EQ(spin->Lower(), -5);
    EXPECT_EQ(Control<QLineEdit>(kEdit)->text(), "-3");
}

TEST_F(PartsBaseDlgTest, EachControlReachesTheRecordAndTheCameraAndATypedValueIsClamped)
{
    CGainRowPanel& panel = Make(0, 400);
    CCameraContext& camera = theApp.m_Camera[0];
    auto* edit = Control<QLineEdit>(kEdit);
    auto* slider = Control<CTrackBar>(kSlider);

    slider->setValue(123);
    EXPECT_EQ(edit->text(), "123");
    EXPECT_EQ(camera.m_GlobalGain, 123);
    EXPECT_EQ(Sends(123), 1);

    Control<CSpinButtonCtrl>(kSpin)->Step(1);
    EXPECT_EQ(camera.m_GlobalGain, 124);
    EXPECT_EQ(Sends(124), 1);

    // Typed past the end: stored and sent as the end; slider and spin
    // agree, and the edit does once editing ends.
    edit->setText("99999");
    EXPECT_EQ(camera.m_GlobalGain, 400);
    EXPECT_EQ(Sends(400), 1);
    EXPECT_EQ(Sends(99999), 0);
    EXPECT_EQ(slider->value(), 400);
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), "400");
    EXPECT_EQ(Sends(400), 1);
    edit->setText("-7");
    EXPECT_EQ(camera.m_GlobalGain, 0);

    // A program write of the text the edit already shows runs the change
    // handling again.
    m_Camera->ClearCalls();
    panel.WriteEditInt(kEdit, 250);
    panel.WriteEditInt(kEdit, 250);
    EXPECT_EQ(Sends(250), 2);
}

TEST_F(PartsBaseDlgTest, EnterAndEscapeInAPanelLeaveItsDialogOpen)
{
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    auto* panel = new CGainRowPanel(0, 400, &host);
    panel->Create();
    panel->show();
    layout->addWidget(panel);
    host.show();
    QLineEdit* edit = panel->Control<QLineEdit>(kEdit);
    edit->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(edit, key);
        EXPECT_TRUE(host.isVisible()) << key;
        EXPECT_EQ(host.result(), 0) << key;
    }
}

}  // namespace
}  // namespace zmtest
