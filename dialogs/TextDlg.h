#pragma once
// The text entry of text objects: a multi-line edit opened below and right
// of the pointer. The caller puts the object's text into m_Text before the
// run and reads it back after OK (result 1). Line ends are stored as "\r\n",
// as the records keep them, and shown as line breaks.
#include "dialogs/PopupDlg.h"

#include <QString>
#include <cstdint>

class QPlainTextEdit;

constexpr int TEXT_DLG_CAPACITY = 1024;  // UTF-16 units, terminator included

class CTextDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CTextDlg(QWidget* parent = nullptr);

    // Places the dialog and shows m_Text, then runs it.
    int DoModal();
    void OnInitDialog();
    // OK (and a right press): the edit's text into m_Text, result 1.
    void OnOK();

    // The text as stored: line breaks as "\r\n", cut to capacity - 1 units
    // (one fewer rather than split a surrogate pair), always terminated.
    static void StoreText(char16_t* text, int capacity, const QString& shown);
    // The stored text as the edit shows it.
    static QString ShownText(const char16_t* text, int capacity);

    char16_t m_Text[TEXT_DLG_CAPACITY] = {};
    QPlainTextEdit* m_Edit = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
