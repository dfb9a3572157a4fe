#pragma once
// The control panel beside the image windows: capture modes, file and
// settings items, tools, measurement items, the navigator and the result
// lists. A child of the main window.
#include <QWidget>
#include <cstdint>

// One item of the panel.
struct CONTROLITEM {
    int32_t Id;               // control id
    int32_t Hovered;          // the cursor is over it
    int32_t EnabledLive;      // usable in live mode
    int32_t EnabledNotLive;   // usable outside live mode
};
static_assert(sizeof(CONTROLITEM) == 16);

constexpr int CONTROL_ITEM_COUNT = 27;

class CControlDlg : public QWidget {
    Q_OBJECT
public:
    explicit CControlDlg(QWidget* parent = nullptr);
    ~CControlDlg() override;

    // Creates the panel as a child of parent (template 103). Returns 1.
    int Create(QWidget* parent);
    bool IsCreated() const { return m_Created; }

    // Takes the changed settings over after a modeless settings dialog
    // closed; flag is the closing message's wParam.
    void ApplySettings(int32_t flag);
    // Sets the recording item's text by the active camera's recording state.
    void UpdateRecordLabel();

    CONTROLITEM m_Items[CONTROL_ITEM_COUNT] = {};

protected:
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_Created = false;
};
