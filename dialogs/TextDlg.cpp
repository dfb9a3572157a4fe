/*
 * Runs a modal text entry over the fixed buffer m_Text: OnInitDialog fills the edit through
 * ShownText, and OnOK writes it back through StoreText before it ends the run. Cancel goes
 * straight to reject and leaves m_Text as it was.
 */
#include "dialogs/TextDlg.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "platform/WideText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTextDlg::CTextDlg(QWidget* parent) : CPopupDlg(131, 0, false, parent)
{
    setWindowTitle(LangText("テキスト入力", "Text"));
    auto* layout = new QVBoxLayout(this);
    m_Edit = new QPlainTextEdit(this);
    m_Edit->setObjectName("1014");
    m_Edit->setTabChangesFocus(true);
    m_Edit->setMinimumSize(240, 90);
    layout->addWidget(m_Edit);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = MakePushButton(this, 1, QStringLiteral("OK"));
    QPushButton* cancel = MakePushButton(this, 2, LangText("キャンセル", "Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CTextDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CTextDlg::reject);
    adjustSize();
}

int CTextDlg::DoModal()
{
    // Done at each run, so a dialog run again shows the present m_Text near the present cursor.
    OnInitDialog();
    return exec();
}

void CTextDlg::OnInitDialog()
{
    PlacePopupBelowRightOfCursor(this);
    m_Edit->setPlainText(ShownText(m_Text, TEXT_DLG_CAPACITY));
    m_Edit->setFocus();
}

void CTextDlg::OnOK()
{
    StoreText(m_Text, TEXT_DLG_CAPACITY, m_Edit->toPlainText());
    done(1);
}

void CTextDlg::StoreText(char16_t* text, int capacity, const QString& shown)
{
    QString stored = shown;
    // Existing pairs are folded first; otherwise the next step would turn "\r\n" into "\r\r\n".
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stored.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    // The cut comes after the expansion, so each line break takes two of the capacity - 1 units.
    // Capacity must be at least 1 to hold the terminator.
    qsizetype length = std::min<qsizetype>(stored.size(), capacity - 1);
    // With capacity 1024 and a surrogate pair at units 1022 and 1023, length drops from 1023 to
    // 1022.
    if (length > 0 && length < stored.size() && stored[length - 1].isHighSurrogate()
        && stored[length].isLowSurrogate())
        --length;
    std::copy_n(reinterpret_cast<const char16_t*>(stored.utf16()), length, text);
    text[length] = 0;
}

QString CTextDlg::ShownText(const char16_t* text, int capacity)
{
    QString shown = QString::fromUtf16(text, qsizetype(TextLength(text, size_t(capacity))));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void CTextDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OnOK();
        return;
    }
    CPopupDlg::mousePressEvent(event);
}
