/*
 * Ties the grid's colour, width and save flag directly to theApp.m_Grid through the page helpers.
 */
#include "dialogs/TabGridDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CTabGridDlg::CTabGridDlg(QWidget* parent) : CTabPageDlg(6131, parent)
{
    auto* layout = new QGridLayout(this);
    AddSettingRow(layout, 0, LangText("ライン色", "Line color"), {ColourBox(6016, SettingOf(theApp.m_Grid.Color))});
    // Creates spin control 6018 along with the edit, so it must come before the row that looks
    // that spin up.
    QLineEdit* width = NumberEdit(6017, 6018, 1, kMaxOverlayWidth, SettingOf(theApp.m_Grid.Width));
    AddSettingRow(layout, 1, LangText("ライン幅", "Line width"), {width, Control<QWidget>(6018)});
    layout->addWidget(Check(6021, "画像に保存する", "Save in the image", SettingOf(theApp.m_Grid.Save)), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    EndInit();
}
