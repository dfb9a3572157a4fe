/*
 * Builds the page for the target's circles and cross line by binding each control to a field of
 * theApp.m_Target, so that a change is stored as it is made and the class needs no handlers of its
 * own.
 */
#include "dialogs/TabCircleDlg.h"

#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CTabCircleDlg::CTabCircleDlg(QWidget* parent) : CTabPageDlg(6133, parent)
{
    TARGETOPTIONS& t = theApp.m_Target;
    auto* layout = new QGridLayout(this);
    // NumberEdit also creates spin control 6031 as a child of the page. It has to run before the
    // row is put together, because Control looks that spin up by its id.
    QLineEdit* circleWidth = NumberEdit(6030, 6031, 1, kMaxOverlayWidth, SettingOf(t.CircleWidth));
    AddSettingRow(layout, 0, LangText("サークル色", "Circle color"),
                  {ColourBox(6029, SettingOf(t.CircleColor)), circleWidth, Control<QWidget>(6031)});
    AddSettingRow(layout, 1, LangText("線種", "Line style"), {StyleCombo(6034, SettingOf(t.CirclePenStyle))});
    QLineEdit* lineWidth = NumberEdit(6036, 6037, 1, kMaxOverlayWidth, SettingOf(t.LineWidth));
    AddSettingRow(layout, 2, LangText("ライン色", "Line color"),
                  {ColourBox(6035, SettingOf(t.LineColor)), lineWidth, Control<QWidget>(6037)});
    AddSettingRow(layout, 3, LangText("線種", "Line style"), {StyleCombo(6040, SettingOf(t.LinePenStyle))});
    // The same order holds here: FontBox creates button 6039, which the row then looks up.
    CFontBox* font = FontBox(6038, 6039, SettingOf(t.Font), SettingOf(t.TextColor));
    AddSettingRow(layout, 4, LangText("フォント", "Font"), {font, Control<QWidget>(6039)});
    layout->addWidget(Check(1160, "中心座標を表示する", "Show the center coordinates", SettingOf(t.ShowText)), 5, 0, 1, 2);
    layout->addWidget(Check(6042, "画像に保存する", "Save in the image", SettingOf(t.SaveFlg)), 6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    // As the template has them: the widths stay as they are stored.
    for (int id : {6030, 6031, 6036, 6037})
        Control<QWidget>(id)->hide();
    EndInit();
}
