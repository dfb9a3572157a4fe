#pragma once
// The keyboard given back to the window it came from: a dialog run over a
// window (a file, font or colour dialog, a message box) takes the keyboard
// while it is open, and when it closes the platform may leave no window
// with the keyboard, so that a key typed next (Escape, say) goes nowhere.
// Made before the dialog runs, it notes the active window and the widget
// with the focus; on going, once the dialog has closed, it makes that
// window active again and puts the focus back, unless the window has gone
// or another window has taken the keyboard meanwhile.
#include <QPointer>
#include <QWidget>

class CFocusReturn {
public:
    // owner: the dialog's owner, whose window is taken when no window of
    // the program is active.
    explicit CFocusReturn(QWidget* owner);
    ~CFocusReturn();
    CFocusReturn(const CFocusReturn&) = delete;
    CFocusReturn& operator=(const CFocusReturn&) = delete;

private:
    QPointer<QWidget> m_Window;
    QPointer<QWidget> m_Focus;
};
