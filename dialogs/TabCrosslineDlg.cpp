/*
 * Edits the style for new cross lines through the shared style rows and adds two checks below
 * them.
 */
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
    // Takes rows 0 to 2 and the ids 6009 to 6013, so what follows starts at row 3 and id 6014.
    AddStyleRows(layout, style, 6009);
    layout->addWidget(MakeCheckBox(this, 6014, LangText("画像に保存する", "Save in the image")), 3, 0, 1, 2);
    layout->addWidget(Check(6015, "座標を表示する", "Show the coordinates", SettingOf(theApp.m_CrossPosFlg)), 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    EndInit();
}
