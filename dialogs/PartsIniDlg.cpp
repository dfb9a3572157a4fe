/*
 * Places two buttons that send a save or a load message to the parent widget, on a panel offered
 * to cameras outside the InGaAs kinds.
 */
#include "dialogs/PartsIniDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"

#include <QPushButton>

namespace {

constexpr int32_t IDD_PARTS_INI = 10028;
constexpr int kSaveId = 11002;
constexpr int kLoadId = 11003;

}  // namespace

CPartsIniDlg::CPartsIniDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_INI, QSize(197, 23), parent) {}

int CPartsIniDlg::IsAvailable()
{
    return Camera().IsInGaAsKind() ? 0 : 1;
}

void CPartsIniDlg::OnInitDialog()
{
    m_Save = MakePushButton(this, kSaveId, LangText("保存", "Save"));
    m_Load = MakePushButton(this, kLoadId, LangText("読込", "Load"));
    PlaceControl(m_Save, 89, 5, 50, 14);
    PlaceControl(m_Load, 143, 5, 50, 14);
    // The parent is looked up at each click, so the message goes to whichever widget holds the
    // panel at that time.
    connect(m_Save, &QPushButton::clicked, this, [this] { SendMessageW(parentWidget(), WM_SAVE_SETTINGS_FILE); });
    connect(m_Load, &QPushButton::clicked, this, [this] { SendMessageW(parentWidget(), WM_LOAD_SETTINGS_FILE); });
    m_Initialized = 1;
}
