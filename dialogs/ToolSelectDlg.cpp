/*
 * Shows a grid of tool buttons at the cursor and records the pick. A click runs through
 * PickerClick, which updates the selection, the chosen flag and the tool, and then the buttons are
 * repainted, each from its cell of one shared icon sheet. The buttons must exist before
 * OnInitDialog, which sets their geometry.
 */
#include "dialogs/ToolSelectDlg.h"

#include "app/DialogUnits.h"
#include "app/ZurazuzApp.h"
#include "dialogs/PickerButton.h"
#include "dialogs/PopupPlacement.h"
#include "imaging/FileBuffer.h"
#include "imaging/PngFile.h"

#include <QPainter>

namespace {

// The template's size in dialog units, before the picker sizes itself.
constexpr int kToolSelectTemplateWidth = 100;
constexpr int kToolSelectTemplateHeight = 67;

}  // namespace

void PickerClick(int k, int32_t& selected, int32_t& chosen, int32_t& tool)
{
    // A second click on the selected button only takes the highlight off; tool and chosen keep
    // their values. With 2 selected, clicking 2 gives selected -1, and clicking 2 once more sets
    // tool 2 and chosen 1.
    if (selected == k) {
        selected = -1;
        return;
    }
    tool = k;
    chosen = 1;
    selected = k;
}

CToolSelectDlg::CToolSelectDlg(const PICKERTEMPLATE& layout, int32_t& tool, QWidget* parent)
    : CPopupDlg(layout.TemplateId, layout.Grace, true, parent), m_Tool(tool), m_Layout(layout)
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    setFixedSize(DluToPixelsX(units, kToolSelectTemplateWidth), DluToPixelsY(units, kToolSelectTemplateHeight));
    for (int i = 0; i < PICKER_BUTTONS; ++i) {
        const PICKERBUTTON& b = layout.Buttons[i];
        auto* button = new CPickerButton(b.Id, this);
        // A negative CellX marks an empty place: the button is disabled here, and SourceCell gives
        // it no picture.
        button->setEnabled(b.CellX >= 0);
        button->m_Draw = [this, i](QPainter& painter, bool pressed) { DrawButton(painter, i, pressed); };
        connect(button, &CPickerButton::clicked, this, [this, i] { OnToolButton(i); });
        m_Buttons[i] = button;
    }
    OnInitDialog();
}

CToolSelectDlg::~CToolSelectDlg() = default;

void CToolSelectDlg::OnInitDialog()
{
    PlacePickerAtCursor(this);
    LoadIconSheet();
    const int w = DpiScaleX(PICKER_CELL), h = DpiScaleY(PICKER_CELL);
    for (int i = 0; i < PICKER_BUTTONS; ++i) {
        m_ButtonIds[i] = m_Layout.Buttons[i].Id;
        // Three buttons make a row: index 4 lands in column 1, row 1.
        m_Buttons[i]->setGeometry(DpiScaleX(PICKER_CELL * (i % 3)), DpiScaleY(PICKER_CELL * (i / 3)), w, h);
    }
    StartCloseTimer();
    // The current tool starts highlighted, but m_Chosen stays 0 until a button is picked.
    m_Selected = m_Tool;
    m_Chosen = 0;
}

void CToolSelectDlg::LoadIconSheet()
{
    // A sheet that cannot be loaded leaves the buttons blank.
    m_Sheet = QImage();
    if (!LoadPngFromResource(&m_IconSheet, GetLanguageModule(theApp.m_Language), PICKER_ICON_SHEET, u"Png"))
        return;
    // The view is flipped top to bottom. mirrored returns a new image, so m_Sheet does not draw on
    // the buffer behind the view.
    const QImage view = m_IconSheet.MemoryView();
    if (!view.isNull())
        m_Sheet = view.mirrored(false, true);
}

void CToolSelectDlg::OnToolButton(int index)
{
    PickerClick(index, m_Selected, m_Chosen, m_Tool);
    RepaintButtons();
}

void CToolSelectDlg::RepaintButtons()
{
    for (CPickerButton* button : m_Buttons)
        button->update();
}

QRect CToolSelectDlg::SourceCell(int index, bool pressed) const
{
    const PICKERBUTTON& b = m_Layout.Buttons[index];
    if (b.CellX < 0)
        return {};
    // A held button borrows the selected picture, PICKER_SELECTED_X further along in the sheet,
    // without changing m_Selected.
    const int x = b.CellX + (index == m_Selected || pressed ? PICKER_SELECTED_X : 0);
    return QRect(x, b.CellY, PICKER_CELL, PICKER_CELL);
}

void CToolSelectDlg::DrawButton(QPainter& painter, int index, bool pressed) const
{
    const QRect cell = SourceCell(index, pressed);
    if (cell.isEmpty() || m_Sheet.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, DpiScaleX(PICKER_CELL), DpiScaleY(PICKER_CELL)), m_Sheet, cell);
}
