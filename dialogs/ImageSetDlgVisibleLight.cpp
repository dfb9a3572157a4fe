/*
 * Lays out the visible-light image settings in two columns and runs saving and loading of a
 * settings file. The two file messages go to their handlers and return 0, while other messages go
 * on to the base class. Loading passes a callback that publishes the frame settings first and then
 * refreshes the panels.
 */
#include "dialogs/ImageSetDlgVisibleLight.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PartsBaseDlg.h"

namespace {

// The settings-file dialogs' texts.
constexpr SETTINGSFILETEXTS kVisibleLightSaveTexts = {16003, 16002, 0};
constexpr SETTINGSFILETEXTS kVisibleLightLoadTexts = {16001, 16002, 16004};

}  // namespace

CImageSetDlgVisibleLight::CImageSetDlgVisibleLight(QWidget* parent)
    : CImageSetDlgBase(10001, QSize(407, 223), QRect(240, 203, 50, 14), parent)
{
    setWindowTitle(LangText("イメージ設定", "Image Settings"));
    OnInitDialog();
}

void CImageSetDlgVisibleLight::LayoutPanels()
{
    ApplyLayout(LayoutTwoColumns(PanelShapes(), TemplateClient(), OkButtonRect()));
}

void CImageSetDlgVisibleLight::OnSaveSettingsFile()
{
    SaveSettingsFileAs(this, m_CameraIndex, kVisibleLightSaveTexts, m_Clock);
}

void CImageSetDlgVisibleLight::OnLoadSettingsFile()
{
    LoadSettingsFileFrom(this, m_CameraIndex, kVisibleLightLoadTexts, [this] {
        Camera().PublishFrameSettings();
        // A slot of m_Panels may be null. isVisibleTo asks whether the panel is shown within this
        // dialog, so the answer does not depend on the dialog itself being on screen.
        for (CPartsBaseDlg* panel : m_Panels) {
            if (panel && panel->isVisibleTo(this))
                panel->RefreshControls();
        }
    });
}

LRESULT CImageSetDlgVisibleLight::OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SAVE_SETTINGS_FILE)
        OnSaveSettingsFile();
    else if (message == WM_LOAD_SETTINGS_FILE)
        OnLoadSettingsFile();
    else
        return CImageSetDlgBase::OnAppMessage(message, wParam, lParam);
    return 0;
}
