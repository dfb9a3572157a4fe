/*
 * Holds what the image-settings hosts share: a table of makers builds the parameter panels, and
 * the derived class decides where they go. The constructor makes only the three buttons;
 * OnInitDialog must follow once the derived object exists, because it ends in the derived
 * LayoutPanels. That layout can take the panels' sizes and answers from PanelShapes and hand its
 * result to ApplyLayout, which moves the real widgets. Afterwards application messages and the
 * buttons are passed on to the panels, and a slot in m_Panels may be null at any time, so the code
 * checks each one before using it.
 */
#include "dialogs/ImageSetDlgBase.h"

#include "app/DialogUnits.h"
#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PartsBaseDlg.h"
#include "dialogs/PartsBlackLevelDlg.h"
#include "dialogs/PartsColorGainDlg.h"
#include "dialogs/PartsExposureDlg.h"
#include "dialogs/PartsExposureSelectDlg.h"
#include "dialogs/PartsExposureSetDlg.h"
#include "dialogs/PartsExposureUnitDlg.h"
#include "dialogs/PartsFPGATempDlg.h"
#include "dialogs/PartsFramerateDlg.h"
#include "dialogs/PartsGainDlg.h"
#include "dialogs/PartsGainGroupboxDlg.h"
#include "dialogs/PartsGainPGADlg.h"
#include "dialogs/PartsGlobalResetDlg.h"
#include "dialogs/PartsHdrmodeDlg.h"
#include "dialogs/PartsIniDlg.h"
#include "dialogs/PartsLongexposureDlg.h"
#include "dialogs/PartsPertierDlg.h"
#include "dialogs/PartsPertierVoltageDlg.h"
#include "dialogs/PartsROICDlg.h"
#include "dialogs/PartsSensorTempDlg.h"
#include "dialogs/PartsSensorTempOffsetDlg.h"
#include "dialogs/PartsShortExposureModeDlg.h"
#include "dialogs/PartsShutterModeDlg.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <QPushButton>

namespace {

constexpr int kDefaultId = 11000;
constexpr int kButtonStep = 55;  // from one button's left to the next, in dialog units
// Both ends belong to the range: positions 6, 7, 8, 9 and 10 follow the short-exposure mode.
constexpr int32_t kFirstExposurePanel = 6;
constexpr int32_t kLastExposurePanel = 10;
constexpr int32_t kBayerPanel = 0;

// Each instantiation is a plain function with the same signature, so panels of different classes
// fit in one table of pointers.
template <class Panel>
CPartsBaseDlg* MakePanel(QWidget* host)
{
    return new Panel(host);
}

// The panels by position; a position whose panel is not built stays empty.
constexpr std::array<PANELMAKER, kImageSetPanelCount> kPanelMakers = [] {
    // The empty braces set every entry to null, and the positions not assigned below, such as 20,
    // 21 and 25, stay null. OnInitDialog skips them, so the indices need not be contiguous.
    std::array<PANELMAKER, kImageSetPanelCount> makers = {};
    makers[3] = &MakePanel<CPartsGainDlg>;
    makers[4] = &MakePanel<CPartsGainGroupboxDlg>;
    makers[5] = &MakePanel<CPartsColorGainDlg>;
    makers[6] = &MakePanel<CPartsExposureDlg>;
    makers[7] = &MakePanel<CPartsExposureSetDlg>;
    makers[8] = &MakePanel<CPartsExposureSelectDlg>;
    makers[9] = &MakePanel<CPartsExposureUnitDlg>;
    makers[10] = &MakePanel<CPartsLongexposureDlg>;
    makers[11] = &MakePanel<CPartsShortExposureModeDlg>;
    makers[12] = &MakePanel<CPartsFramerateDlg>;
    makers[13] = &MakePanel<CPartsPertierVoltageDlg>;
    makers[14] = &MakePanel<CPartsPertierDlg>;
    makers[15] = &MakePanel<CPartsSensorTempDlg>;
    makers[16] = &MakePanel<CPartsSensorTempOffsetDlg>;
    makers[17] = &MakePanel<CPartsFPGATempDlg>;
    makers[18] = &MakePanel<CPartsBlackLevelDlg>;
    makers[19] = &MakePanel<CPartsGainPGADlg>;
    makers[22] = &MakePanel<CPartsHdrmodeDlg>;
    makers[23] = &MakePanel<CPartsShutterModeDlg>;
    makers[24] = &MakePanel<CPartsGlobalResetDlg>;
    makers[26] = &MakePanel<CPartsIniDlg>;
    makers[27] = &MakePanel<CPartsROICDlg>;
    return makers;
}();

// One pointer serves every host in the process. It is read when a host runs OnInitDialog, so a
// change does not touch panels that are already made.
const std::array<PANELMAKER, kImageSetPanelCount>* g_PanelMakers = &kPanelMakers;

}  // namespace

void CImageSetDlgBase::SetPanelMakers(const std::array<PANELMAKER, kImageSetPanelCount>* makers)
{
    // Null brings back the built-in table. Only the pointer is kept, so the caller's table must
    // outlive its use here.
    g_PanelMakers = makers ? makers : &kPanelMakers;
}

CImageSetDlgBase::CImageSetDlgBase(int32_t templateId, QSize templateSize, QRect okButton, QWidget* parent)
    : QDialog(parent), m_TemplateSize(templateSize), m_OkTemplate(okButton)
{
    setObjectName(QString::number(templateId));
    // A caption with its system menu and close box, nothing to size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    CreateButtons();
}

CImageSetDlgBase::~CImageSetDlgBase()
{
    // The loop variable is a reference to the slot, so the member itself is cleared. Deleting a
    // child widget also takes it off its parent's list, so the QDialog destructor does not delete
    // it a second time.
    for (CPartsBaseDlg*& panel : m_Panels) {
        delete panel;
        panel = nullptr;
    }
}

void CImageSetDlgBase::CreateButtons()
{
    m_Ok = MakePushButton(this, IDOK, QStringLiteral("OK"));
    m_Ok->setDefault(true);
    m_Default = MakePushButton(this, kDefaultId, LangText("規定値", "Default"));
    m_Cancel = MakePushButton(this, IDCANCEL, LangText("キャンセル", "Cancel"));
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    QPushButton* buttons[] = {m_Ok, m_Default, m_Cancel};
    for (int i = 0; i < 3; ++i) {
        const QRect& r = m_OkTemplate;
        // The three buttons share the size and top of the OK button and differ only in their left
        // edge: with OK at x, Default starts at x + 55 and Cancel at x + 110 dialog units.
        buttons[i]->setGeometry(DluRect(units, r.x() + i * kButtonStep, r.y(), r.width(), r.height()));
    }
    resize(TemplateClient());
    connect(m_Ok, &QPushButton::clicked, this, &CImageSetDlgBase::OnOK);
    connect(m_Default, &QPushButton::clicked, this, &CImageSetDlgBase::OnDefault);
    connect(m_Cancel, &QPushButton::clicked, this, &CImageSetDlgBase::OnCancel);
}

QSize CImageSetDlgBase::TemplateClient() const
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    return {DluToPixelsX(units, m_TemplateSize.width()), DluToPixelsY(units, m_TemplateSize.height())};
}

QRect CImageSetDlgBase::OkButtonRect() const
{
    const QRect& r = m_OkTemplate;
    return DluRect(DialogBaseUnits(font()), r.x(), r.y(), r.width(), r.height());
}

CCameraContext& CImageSetDlgBase::Camera() const
{
    // The mask keeps the index at 0 or 1, so an index of 3 would select camera 1 and not run past
    // the pair.
    return theApp.m_Camera[m_CameraIndex & 1];
}

void CImageSetDlgBase::OnInitDialog()
{
    // The camera is fixed here; if another one becomes active later, this dialog still works on
    // the one it opened for.
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    for (int32_t i = 0; i < kImageSetPanelCount; ++i) {
        if (!(*g_PanelMakers)[i])
            continue;
        // The slot is filled before Create runs, and all panels exist before LayoutPanels is
        // called, since the layout needs the complete set.
        m_Panels[i] = (*g_PanelMakers)[i](this);
        m_Panels[i]->Create();
    }
    LayoutPanels();
}

PANELSHAPES CImageSetDlgBase::PanelShapes() const
{
    PANELSHAPES shapes;
    for (int32_t i = 0; i < kImageSetPanelCount; ++i) {
        // An empty slot keeps the default-constructed shape, so a layout has to look at Present
        // before it relies on the size.
        if (!m_Panels[i])
            continue;
        shapes[i].Present = true;
        // The histogram of the one-column host is never asked; asking it
        // has no effect.
        shapes[i].Available = m_Panels[i]->IsAvailable() != 0;
        shapes[i].Size = m_Panels[i]->size();
    }
    return shapes;
}

void CImageSetDlgBase::ApplyLayout(const HOSTLAYOUT& layout)
{
    for (int32_t i = 0; i < kImageSetPanelCount; ++i) {
        CPartsBaseDlg* panel = m_Panels[i];
        if (!panel)
            continue;
        if (!layout.Shown[i]) {
            panel->hide();
            continue;
        }
        panel->move(layout.Position[i]);
        panel->show();
        // Raising in index order puts a later panel above an earlier one where they overlap, so
        // panel 5 lies over panel 4.
        panel->raise();
    }
    // The top is taken from the template again and not from the button's present place, so
    // applying a layout twice does not add the shift twice. The left edge stays as CreateButtons
    // set it.
    for (QPushButton* button : {m_Ok, m_Default, m_Cancel})
        button->move(button->x(), OkButtonRect().y() + layout.ButtonShift);
    ResizeClient(this, layout.Client.width(), layout.Client.height());
}

int CImageSetDlgBase::ResizeClient(QWidget* wnd, int cx, int cy)
{
    // A widget's size is its client size here; the frame is the window
    // manager's.
    wnd->setFixedSize(cx, cy);
    return 1;
}

int CImageSetDlgBase::LoadSettings()
{
    const CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    return ReadModelSettings(store, Camera(), SETTINGSOWNER::Host);
}

int CImageSetDlgBase::SaveSettings()
{
    return StoreModelSettings(this, m_CameraIndex);
}

void CImageSetDlgBase::OnOK()
{
    // The dialog closes as accepted whatever the save returns.
    SaveSettings();
    done(Accepted);
}

void CImageSetDlgBase::OnCancel()
{
    done(Rejected);
}

void CImageSetDlgBase::OnDefault()
{
    for (CPartsBaseDlg* panel : m_Panels) {
        // isVisibleTo asks whether the panel would show along with the host, so panels that
        // ApplyLayout showed count even while the host itself is not yet on screen.
        if (panel && panel->isVisibleTo(this))
            panel->SetDefault();
    }
}

void CImageSetDlgBase::OnShortExposureMode(WPARAM wParam)
{
    for (int32_t i = kFirstExposurePanel; i <= kLastExposurePanel; ++i) {
        if (m_Panels[i] && m_Panels[i]->IsAvailable())
            m_Panels[i]->EnableControls(wParam == 1);
    }
}

void CImageSetDlgBase::OnMirrorChanged()
{
    CPartsBaseDlg* bayer = m_Panels[kBayerPanel];
    if (bayer && bayer->IsAvailable())
        bayer->RefreshControls();
}

LRESULT CImageSetDlgBase::OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_SHORT_EXPOSURE_MODE)
        OnShortExposureMode(wParam);
    else if (message == WM_MIRROR_CHANGED)
        OnMirrorChanged();
    // The answer is 0 for handled and ignored messages alike, so a sender cannot tell them apart
    // by it.
    return 0;
}
