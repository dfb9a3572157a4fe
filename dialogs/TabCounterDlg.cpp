/*
 * Binds the colour and the save check straight to the counter's settings, which the page helpers
 * read at once and write on each change.
 */
#include "dialogs/TabCounterDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CTabCounterDlg::CTabCounterDlg(QWidget* parent) : CTabPageDlg(6134, parent)
{
    auto* layout = new QGridLayout(this);
    AddSettingRow(layout, 0, LangText("ライン色", "Line color"),
                  {ColourBox(6043, SettingOf(theApp.m_CounterStyle.m_PenColor))});
    // Made by hand, as it is tied to no setting and so needs neither getter nor handler.
    auto* mark = new QComboBox(this);
    mark->setObjectName("6049");
    mark->addItem(QStringLiteral("+"));
    mark->setCurrentIndex(0);
    AddSettingRow(layout, 1, LangText("マーク", "Mark"), {mark});
    layout->addWidget(Check(6048, "画像に保存する", "Save in the image", SettingOf(theApp.m_Counter.SaveFlg)), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    EndInit();
}
