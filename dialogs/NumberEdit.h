#pragma once
// An edit that takes only digits from the keyboard; a number set by the
// program (a negative offset, say) is shown as it is.
#include <QLineEdit>

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumberEdit(int id, QWidget* parent = nullptr);

    // Whether a typed text may go into the edit.
    static bool IsDigitText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
