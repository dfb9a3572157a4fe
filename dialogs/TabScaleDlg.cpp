/*
 * Lets the user pick a calibration and edit the scale bar kept in that record. The getters given
 * to the controls hold no address of a record: they go through Current(), which looks m_Current up
 * in the chain again, so a new selection redirects the same controls. OnSelChange moves the
 * selection, then rebinds the colour box and refreshes the check.
 */
#include "dialogs/TabScaleDlg.h"

#include "dialogs/CalibSetDlgRules.h"
#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CTabScaleDlg::CTabScaleDlg(QWidget* parent) : CTabPageDlg(6132, parent)
{
    m_Current = CalibrationWithin(theApp.m_ScaleChain, theApp.m_Scale.Select);
    auto* layout = new QGridLayout(this);
    m_Combo = new QComboBox(this);
    m_Combo->setObjectName("6028");
    m_Combo->setMinimumContentsLength(16);
    for (const SCALEPARAM* scale = theApp.m_ScaleChain.m_Head; scale; scale = scale->Next)
        m_Combo->addItem(CalibrationNameOf(*scale));
    // Without a current calibration nothing is selected, even when the list has items.
    m_Combo->setCurrentIndex(m_Current ? theApp.m_Scale.Select : -1);
    connect(m_Combo, &QComboBox::currentIndexChanged, this, &CTabScaleDlg::OnSelChange);
    AddSettingRow(layout, 0, LangText("校正値設定", "Calibration"), {m_Combo});

    m_ColourBox = ColourBox(6022, SETTINGGETTER<COLORREF>([this] { return Current() ? &Current()->Scale.Color : nullptr; }));
    // Kept aside because BindColourBox empties m_Colour while there is no calibration and must be
    // able to put the getter back.
    m_ColourOf = m_ColourBox->m_Colour;
    BindColourBox();
    AddSettingRow(layout, 1, LangText("ライン色", "Line color"), {m_ColourBox});
    QLineEdit* width = NumberEdit(6023, 6024, 1, kMaxOverlayWidth,
                                  [this] { return Current() ? &Current()->Scale.Width : nullptr; });
    AddSettingRow(layout, 2, LangText("ライン幅", "Line width"), {width, Control<QWidget>(6024)});
    CFontBox* font = FontBox(
        6025, 6026, SETTINGGETTER<LOGFONTW>([this] { return Current() ? &Current()->Scale.Font : nullptr; }),
        SETTINGGETTER<COLORREF>([this] { return Current() ? &Current()->Scale.TextColor : nullptr; }));
    AddSettingRow(layout, 3, LangText("フォント", "Font"), {font, Control<QWidget>(6026)});
    layout->addWidget(Check(6027, "画像に保存する", "Save in the image",
                            [this] { return Current() ? &Current()->Scale.Save : nullptr; }),
                      4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    EndInit();
}

// Compares addresses only and does not read through m_Current, which may point to a record already
// deleted. The chain is walked anew at each call, so a result should not be kept for later.
SCALEPARAM* CTabScaleDlg::Current() const
{
    for (SCALEPARAM* scale = theApp.m_ScaleChain.m_Head; scale; scale = scale->Next)
        if (scale == m_Current)
            return scale;
    return nullptr;
}

void CTabScaleDlg::BindColourBox()
{
    m_ColourBox->m_Colour = Current() ? m_ColourOf : nullptr;
    m_ColourBox->update();
}

void CTabScaleDlg::OnSelChange(int index)
{
    // Index -1 means that the combo has no selection; the calibration in use then stays as it was.
    if (!m_Initialized || index < 0)
        return;
    ChangeOverlaySetting(theApp.m_Scale.Select, int32_t(index));
    m_Current = CalibrationAt(theApp.m_ScaleChain, index);
    BindColourBox();
    if (m_Current)
        Control<QCheckBox>(6027)->setChecked(m_Current->Scale.Save != 0);
    update();
}
