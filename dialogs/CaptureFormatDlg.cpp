/*
 * Offers a device's formats in a list and returns the one picked. List rows and table entries
 * share the same index, so the rows must stay in table order. The result points into the caller's
 * table, not into the dialog, so it stays usable after the dialog is gone but only as long as that
 * table lives.
 */
#include "dialogs/CaptureFormatDlg.h"

#include "media/CaptureTexts.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CCaptureFormatDlg::CCaptureFormatDlg(QWidget* owner, const CAPTUREFORMAT* formats, int32_t count, int32_t width,
                                     int32_t height, const uint8_t subtype[16])
    : QDialog(owner), m_Formats(formats), m_List(new QListWidget)
{
    setWindowTitle(CaptureText(IDS_CAPTURE_FORMAT));
    m_List->setObjectName("formats");
    for (int32_t i = 0; i < count; ++i) {
        m_List->addItem(FormatText(formats[i]));
        // When several entries match, the last of them ends up selected.
        if (SameFormat(formats[i], width, height, subtype))
            m_List->setCurrentRow(i);
    }
    auto* buttons = new QDialogButtonBox;
    connect(buttons->addButton(CaptureText(IDS_CAPTURE_OK), QDialogButtonBox::AcceptRole), &QPushButton::clicked,
            this, &QDialog::accept);
    connect(buttons->addButton(CaptureText(IDS_CAPTURE_CANCEL), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, &QDialog::reject);
    connect(m_List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_List);
    layout->addWidget(buttons);
}

const CAPTUREFORMAT* CCaptureFormatDlg::Chosen() const
{
    const int row = m_List->currentRow();
    // currentRow() is -1 while the list has no current item.
    return row >= 0 && row < m_List->count() ? &m_Formats[row] : nullptr;
}

const CAPTUREFORMAT* CCaptureFormatDlg::Choose(QWidget* owner, const CAPTUREFORMAT* formats, int32_t count,
                                               int32_t width, int32_t height, const uint8_t* subtype)
{
    CCaptureFormatDlg dialog(owner, formats, count, width, height, subtype);
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : nullptr;
}

QString CCaptureFormatDlg::FormatText(const CAPTUREFORMAT& format)
{
    const uint32_t code = FourccFromSubtype(format.Subtype);
    QString name;
    // The lowest byte is the first character: 0x32595559 gives Y, U, Y, 2. A code of 0 leaves the
    // name empty.
    for (int i = 0; i < 4 && code; ++i)
        name += QChar(char16_t((code >> (8 * i)) & 0xFF));
    return QStringLiteral("%1 × %2  %3").arg(format.Width).arg(format.Height).arg(name.trimmed());
}
