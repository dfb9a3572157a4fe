#pragma once
// An up-down control: two arrow buttons that step a position within a range
// and write it into a buddy edit as a signed integer. A step starts from the
// number the edit shows (so typed values are stepped from), else from the
// position. SetRange and SetPos take 16-bit values, as the control's short
// messages do; SetRange32 and SetPos32 take 32-bit ones.
#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButtonCtrl(int id, QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* edit) { m_Buddy = edit; }
    QLineEdit* Buddy() const { return m_Buddy; }
    void SetRange(int lower, int upper);
    int Lower() const { return m_Lower; }
    int Upper() const { return m_Upper; }
    void SetRange32(int lower, int upper);
    // Sets the position (cut to 16 bits) without touching the buddy.
    void SetPos(int position);
    void SetPos32(int position) { m_Pos = position; }
    int GetPos() const { return m_Pos; }
    // One step up (+1) or down (-1): the new position goes into the buddy.
    void Step(int delta);

    QToolButton* UpButton() const { return m_Up; }
    QToolButton* DownButton() const { return m_Down; }

private:
    QLineEdit* m_Buddy = nullptr;
    QToolButton* m_Up = nullptr;
    QToolButton* m_Down = nullptr;
    int m_Lower = 0;
    int m_Upper = 100;
    int m_Pos = 0;
};
