#include "dialogs/TabCrosslineDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CTabCrosslineDlg::CTabCrosslineDlg(QWidget* parent) : CTabPageDlg(6130, parent)
{
    CMeasureBase& style = theApp.m_CrossLineStyle;
    auto* layout = new QGridLayout(this);
    AddSettingRow(layout, 0, LangText("ライン色", "Line color"), {ColourBox(6009, SettingOf(style.m_PenColor))});
    QLineEdit* width = NumberEdit(6010, 6011, 1, kMaxPenWidth, SettingOf(style.m_PenWidth));
    AddSettingRow(layout, 1, LangText("ライン幅", "Line width"), {width, Control<QWidget>(6011)});
    CFontBox* font = FontBox(6012, 6013, SettingOf(style.m_Font), SettingOf(style.m_TextColor));
    AddSettingRow(layout, 2, LangText("フォント", "Font"), {font, Control<QWidget>(6013)});
    layout->addWidget(MakeCheckBox(this, 6014, LangText("画像に保存する", "Save in the image")), 3, 0, 1, 2);
    layout->addWidget(Check(6015, "座標を表示する", "Show the coordinates", SettingOf(theApp.m_CrossPosFlg)), 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    EndInit();
}
