#pragma once
// The slide show's control bar (template 134): seven buttons in a row that
// send the slide-show messages to the bar's owner, the main window. A
// right-button drag on any button moves the whole bar so that its centre
// follows the cursor.
//
// The bar is a frameless tool window of its owner. Where a program cannot
// place its own top-level windows (Wayland), it is a child of the owner laid
// over it at the same point instead; the placing calls take screen points
// either way.
#include <QPointer>
#include <QWidget>
#include <cstdint>

class QPushButton;

// One button: control id (also the button's object name), text and the
// message it sends.
struct SLIDEBUTTON {
    int32_t Id;
    const char16_t* Text;
    uint32_t Message;
};

class CSlideShowCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int32_t IDD = 134;
    static constexpr int32_t BUTTON_COUNT = 7;
    // The buttons from left to right.
    static const SLIDEBUTTON s_Buttons[BUTTON_COUNT];

    explicit CSlideShowCtrl(QWidget* owner);
    ~CSlideShowCtrl() override;

    // Lays out the buttons (140 x 18 dialog units of "MS UI Gothic" 8, each
    // button 20 x 18) and watches them for the drag. Returns 1.
    int32_t OnInitDialog();
    // Puts the bar's top-left corner at a screen point.
    void PlaceAt(QPoint screen);
    // Puts the centre of the bar at a screen point.
    void CentreAt(QPoint screen);
    // The bar's top-left corner on the screen.
    QPoint ScreenPos() const;
    // True when the bar is laid over its owner as a child.
    bool IsOverlay() const { return m_Overlay; }
    // The button of a control id, null for another id.
    QPushButton* Button(int32_t id) const;

    int32_t m_Drag = 0;  // 1 while a right-button drag moves the bar

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnButton(int32_t index);

    QPointer<QWidget> m_Owner;
    bool m_Overlay = false;
    QPushButton* m_Table[BUTTON_COUNT] = {};
};
