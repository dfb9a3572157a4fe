#pragma once
// The base of the tab pages of the drawing settings and calibration
// dialogs: a child dialog with an initialised flag, 0 until the end of its
// set-up. The controls made here write their settings at once, and only
// once the flag is set, so that setting the controls up writes nothing
// back. Settings are reached through getters, so that a page can switch the
// record it edits; a getter that answers null leaves its control idle.
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "measure/MeasureDraw.h"
#include "platform/WinTypes.h"

#include <QWidget>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <type_traits>

class CColorBox;
class CFontBox;
class CSpinButtonCtrl;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

// Runs a write of settings that the overlays read while they draw, holding
// the measurement chain's lock exclusively.
template <class Write>
void WriteOverlaySettings(Write&& write)
{
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    write();
}

// Writes one such setting; a new value asks for the pictures to be drawn
// again (RequestOverlayRedraw). True when the value changed.
template <class T>
bool ChangeOverlaySetting(T& setting, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        if (std::memcmp(&setting, &value, sizeof(T)) == 0)
            return false;
        setting = value;
    }
    RequestOverlayRedraw();
    return true;
}

// The ranges of the settings edits: measurement and cross-line pens go up
// to the widest pen drawn (kMaxPenWidth), overlay pens and result rows:
inline constexpr int kMaxOverlayWidth = 5;
inline constexpr int kMaxListCount = 1000;

template <class T>
using SETTINGGETTER = std::function<T*()>;

// A getter of one fixed setting.
template <class T>
SETTINGGETTER<T> SettingOf(T& setting)
{
    return [&setting] { return &setting; };
}

class CTabPageDlg : public QWidget {
    Q_OBJECT
public:
    CTabPageDlg(int id, QWidget* parent);

    int32_t m_Initialized = 0;

    // The page's control of that id, null when there is none.
    template <class T>
    T* Control(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

protected:
    // A colour box of a COLORREF or of an int32 colour.
    CColorBox* ColourBox(int id, SETTINGGETTER<COLORREF> setting);
    CColorBox* ColourBox(int id, SETTINGGETTER<int32_t> setting);
    // An edit with its up-down control bound to it: the range low..high and
    // the setting's value; typed values are read as signed integers and
    // clamped into the range before they are stored.
    QLineEdit* NumberEdit(int editId, int spinId, int low, int high, SETTINGGETTER<int32_t> setting);
    // A check that stores 1 when checked and 0 when not.
    QCheckBox* Check(int id, const char* japanese, const char* english, SETTINGGETTER<int32_t> setting);
    // The five line styles (strings 3222-3226); the index is the pen style.
    QComboBox* StyleCombo(int id, SETTINGGETTER<int32_t> setting);
    // A font box and its "変更" button.
    CFontBox* FontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font, SETTINGGETTER<COLORREF> colour);
    CFontBox* FontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font, SETTINGGETTER<int32_t> colour);
    // A label in column 0 and the widgets side by side in column 1.
    void AddSettingRow(QGridLayout* layout, int row, const QString& label, std::initializer_list<QWidget*> widgets);
    // Sets an edit's text and runs its change handling even when the text
    // stays the same, as setting an edit's text does on the platform.
    static void SetEditText(QLineEdit* edit, const QString& text);
    // Rows 0 to 2 of a measurement style: colour box firstId, width edit
    // and spin firstId + 1 and + 2, font box and button firstId + 3 and + 4.
    void AddStyleRows(QGridLayout* layout, CMeasureBase& style, int firstId);
    // Runs fill with the page's writes held off when onlyShow is set.
    void ShowOnly(bool onlyShow, const std::function<void()>& fill);
    // Ends the set-up: from now on the controls write their settings.
    void EndInit() { m_Initialized = 1; }

    // Writes value into the setting once the page is initialised and while
    // the setting exists; a new value is drawn at once.
    template <class T>
    void Store(const SETTINGGETTER<T>& setting, const T& value)
    {
        T* target = m_Initialized ? setting() : nullptr;
        if (target)
            ChangeOverlaySetting(*target, value);
    }

private:
    static SETTINGGETTER<COLORREF> AsColour(SETTINGGETTER<int32_t> setting);
};
