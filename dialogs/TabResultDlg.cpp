#include "dialogs/TabResultDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CTabResultDlg::CTabResultDlg(QWidget* parent) : CTabPageDlg(6129, parent)
{
    CMeasureBase& style = theApp.m_MeasureStyle;
    auto* layout = new QGridLayout(this);
    AddSettingRow(layout, 0, LangText("ライン色", "Line color"), {ColourBox(6002, SettingOf(style.m_PenColor))});
    QLineEdit* width = NumberEdit(6003, 6004, 1, kMaxPenWidth, SettingOf(style.m_PenWidth));
    AddSettingRow(layout, 1, LangText("ライン幅", "Line width"), {width, Control<QWidget>(6004)});
    CFontBox* font = FontBox(6005, 6006, SettingOf(style.m_Font), SettingOf(style.m_TextColor));
    AddSettingRow(layout, 2, LangText("フォント", "Font"), {font, Control<QWidget>(6006)});
    layout->addWidget(Check(6007, "画像に保存する", "Save in the image", SettingOf(theApp.m_Measure.SaveFlg)), 3, 0, 1, 2);
    QLineEdit* rows = NumberEdit(6008, 6009, 1, kMaxListCount, SettingOf(theApp.m_ListCount));
    AddSettingRow(layout, 4, LangText("リスト表示件数", "List rows"), {rows, Control<QWidget>(6009)});
    layout->addWidget(Check(6010, "ナンバーを表示する", "Show the numbers", SettingOf(theApp.m_Measure.ShowFlg)), 5, 0, 1, 2);
    layout->setRowStretch(6, 1);
    EndInit();
}
