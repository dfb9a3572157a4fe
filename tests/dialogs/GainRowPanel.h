#pragma once
// A parameter panel for the tests: one row of slider, edit and spin that
// edits the camera's global gain (stored, then sent). Placed in a host at a
// position, it writes the host's calls into a log and answers IsAvailable
// from the log's table.
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ImageSetLayout.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PartsBaseDlg.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <array>
#include <string>
#include <vector>

namespace zmtest {

constexpr int kRowSlider = 14001;
constexpr int kRowEdit = 14002;
constexpr int kRowSpin = 14003;

struct PANELCALLS {
    std::vector<std::string> Calls;  // "SetDefault 3", "Enable 6 0", "Refresh 0"
    std::array<int, kImageSetPanelCount> Available = {};
};

class CGainRowPanel : public CPartsBaseDlg {
public:
    CGainRowPanel(int min, int max, QWidget* parent = nullptr, int position = -1, PANELCALLS* log = nullptr)
        : CPartsBaseDlg(10900, QSize(120, 24), parent), m_Min(min), m_Max(max), m_Position(position), m_Log(log)
    {
    }
    void SetDefault() override
    {
        Log("SetDefault");
        WriteEditInt(kRowEdit, m_Min);
    }
    int IsAvailable() override { return m_Log ? m_Log->Available[m_Position] : 1; }
    void EnableControls(int enable) override { Log("Enable", std::to_string(enable)); }
    int RefreshControls() override
    {
        Log("Refresh");
        WriteEditInt(kRowEdit, Camera().m_GlobalGain);
        return 1;
    }

    int m_Min;
    int m_Max;

protected:
    void OnInitDialog() override
    {
        PlaceControl(new CTrackBar(kRowSlider, this), 2, 4, 60, 14);
        PlaceControl(new CNumberEdit(kRowEdit, this), 64, 4, 40, 14);
        PlaceControl(new CSpinButtonCtrl(kRowSpin, this), 104, 4, 10, 14);
        SetupSliderRow(kRowSlider, kRowEdit, kRowSpin, m_Min, m_Max, Camera().m_GlobalGain, m_Min);
        m_Initialized = 1;
    }
    void OnEditChange(int editId) override
    {
        const int32_t value = RowValue(editId);
        StoreSharedSetting(Camera().m_GlobalGain, value);
        SetSliderPos(kRowSlider, value);
        Camera().SetGlobalGain(uint32_t(value));
    }

private:
    void Log(const char* op, const std::string& argument = {})
    {
        if (m_Log)
            m_Log->Calls.push_back(std::string(op) + " " + std::to_string(m_Position)
                                   + (argument.empty() ? "" : " " + argument));
    }

    int m_Position;
    PANELCALLS* m_Log;
};

}  // namespace zmtest
