#pragma once
// The base of the four tool pickers: a small popup without caption, a grid of
// six picture buttons (three per row) cut from icon sheet 164, opened
// centred under the pointer. A click chooses a tool; a click on the tool
// already shown selected only clears the selected look. The picker closes
// once the pointer leaves it (or on a right press); the caller then reads
// m_Chosen and the tool member of theApp.
#include "dialogs/PopupDlg.h"
#include "imaging/DibImage.h"

#include <QImage>
#include <cstdint>

class CPickerButton;

constexpr int PICKER_BUTTONS = 6;
constexpr int PICKER_CELL = 50;          // sheet cell and button size, device-independent pixels
constexpr int PICKER_SELECTED_X = 100;   // offset of a cell's selected look in the sheet
constexpr int PICKER_ICON_SHEET = 164;

// One button of a picker: its control id and the top-left corner of its
// normal look in the sheet; x -1 for a reserved button, which is disabled
// and never drawn.
struct PICKERBUTTON {
    int32_t Id;
    int32_t CellX;
    int32_t CellY;
};

struct PICKERTEMPLATE {
    int32_t TemplateId;
    PICKERBUTTON Buttons[PICKER_BUTTONS];
    int32_t Grace;  // pixels the pointer may stray before the picker closes
};

// The click rule: button k clicked while `selected` is shown selected.
void PickerClick(int k, int32_t& selected, int32_t& chosen, int32_t& tool);

class CToolSelectDlg : public CPopupDlg {
    Q_OBJECT
public:
    // tool: the member of theApp that keeps the picker's choice.
    CToolSelectDlg(const PICKERTEMPLATE& layout, int32_t& tool, QWidget* parent = nullptr);
    ~CToolSelectDlg() override;

    // A button clicked, by its grid index.
    virtual void OnToolButton(int index);
    // The sheet cell a button shows, or an empty rectangle for none.
    QRect SourceCell(int index, bool pressed) const;
    CPickerButton* Button(int index) const { return m_Buttons[index]; }

    int32_t m_ButtonIds[PICKER_BUTTONS] = {};
    int32_t m_Selected = -1;
    int32_t m_Chosen = 0;
    CDibImage m_IconSheet;

protected:
    void OnInitDialog();
    // Repaints the buttons without erasing.
    void RepaintButtons();
    int32_t& m_Tool;

private:
    void LoadIconSheet();
    void DrawButton(QPainter& painter, int index, bool pressed) const;

    const PICKERTEMPLATE& m_Layout;
    CPickerButton* m_Buttons[PICKER_BUTTONS] = {};
    QImage m_Sheet;  // the icon sheet the right way up
};
