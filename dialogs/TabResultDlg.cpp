/*
 * Binds the page's controls to fixed global records, so nothing has to be rebound after the
 * constructor, and ends the set-up only after the last control is made.
 */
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
    AddStyleRows(layout, style, 6002);
    layout->addWidget(Check(6007, "画像に保存する", "Save in the image", SettingOf(theApp.m_Measure.SaveFlg)), 3, 0, 1, 2);
    // NumberEdit returns the edit alone; its spin is looked up by id 6009 to stand beside it.
    QLineEdit* rows = NumberEdit(6008, 6009, 1, kMaxListCount, SettingOf(theApp.m_ListCount));
    AddSettingRow(layout, 4, LangText("リスト表示件数", "List rows"), {rows, Control<QWidget>(6009)});
    layout->addWidget(Check(6010, "ナンバーを表示する", "Show the numbers", SettingOf(theApp.m_Measure.ShowFlg)), 5, 0, 1, 2);
    layout->setRowStretch(6, 1);
    EndInit();
}
