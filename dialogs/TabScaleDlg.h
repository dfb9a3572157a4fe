#pragma once
// The scale-bar page of the drawing settings: the calibration whose bar it
// edits (which is also the calibration in use, m_Scale.Select), and that
// bar's colour, width, font and burning into saved images. Without a
// current calibration its boxes stay unpainted and its controls idle.
#include "dialogs/TabPageDlg.h"

#include <functional>

class CColorBox;
class QComboBox;
struct SCALEPARAM;

class CTabScaleDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabScaleDlg(QWidget* parent = nullptr);

    // Selecting calibration index in combo 6028.
    void OnSelChange(int index);

    // The current calibration while the chain still holds it (the
    // calibration dialog may delete it meanwhile), else null.
    SCALEPARAM* Current() const;

    SCALEPARAM* m_Current = nullptr;  // null when there is none

private:
    // The colour box shows the current calibration's colour, or nothing.
    void BindColourBox();

    QComboBox* m_Combo = nullptr;       // 6028
    CColorBox* m_ColourBox = nullptr;   // 6022
    std::function<COLORREF()> m_ColourOf;
};
