/*
 * Builds one editor for each control the capture device lists and keeps editor and device in step.
 * A user's change runs through Apply, which sets the value, reads it back and hands the result to
 * Show, so the editor ends on what the device reports. Show blocks the editor's signals, which
 * keeps that update from starting another Apply.
 */
#include "dialogs/CaptureControlsDlg.h"

#include "media/CaptureTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

CCaptureControlsDlg::CCaptureControlsDlg(QWidget* owner, ICaptureControls& controls, const QString& deviceName)
    : QDialog(owner), m_Controls(controls)
{
    setWindowTitle(deviceName.isEmpty() ? CaptureText(IDS_CAPTURE_CONTROLS)
                                        : CaptureText(IDS_CAPTURE_CONTROLS) + QStringLiteral(" - ") + deviceName);
    auto* form = new QFormLayout;
    for (const CAPTURECONTROL& control : m_Controls.List()) {
        QWidget* editor = MakeEditor(control);
        editor->setObjectName(QString::number(control.Id));
        // Registered before Show runs, since Show finds the editor by its id.
        m_Editors[control.Id] = editor;
        form->addRow(control.Name, editor);
        // The default stands in as the shown value if Get leaves it untouched.
        int32_t value = control.Default;
        m_Controls.Get(control.Id, value);
        Show(control.Id, value);
    }
    auto* page = new QWidget;
    page->setLayout(form);
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    auto* buttons = new QDialogButtonBox;
    // Changes are already on the device by now, so closing has nothing to apply and there is no
    // cancel button.
    QPushButton* close = buttons->addButton(CaptureText(IDS_CAPTURE_CLOSE), QDialogButtonBox::AcceptRole);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
}

QWidget* CCaptureControlsDlg::MakeEditor(const CAPTURECONTROL& control)
{
    const uint32_t id = control.Id;
    if (control.Type == CAPTURE_CONTROL_BOOLEAN) {
        auto* box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { Apply(id, on ? 1 : 0); });
        return box;
    }
    if (control.Type == CAPTURE_CONTROL_MENU) {
        auto* list = new QComboBox;
        for (const auto& [value, text] : control.Items)
            list->addItem(text, value);
        // The device value is stored as item data and may differ from the row: with items 1 and 3,
        // picking row 1 applies 3.
        connect(list, &QComboBox::activated, this, [this, id, list](int index) {
            Apply(id, list->itemData(index).toInt());
        });
        return list;
    }
    auto* number = new QSpinBox;
    // Set before the signal is connected: a minimum of 10 moves the new box from 0 to 10, and that
    // must not be written to the device.
    number->setRange(control.Minimum, control.Maximum);
    number->setSingleStep(control.Step);
    connect(number, &QSpinBox::valueChanged, this, [this, id](int value) { Apply(id, value); });
    return number;
}

void CCaptureControlsDlg::Apply(uint32_t id, int32_t value)
{
    m_Controls.Set(id, value);
    int32_t current = value;
    // If 52 was asked for and the device reports 50, the editor changes to 50; if the read fails,
    // it keeps the user's entry.
    if (m_Controls.Get(id, current))
        Show(id, current);
}

void CCaptureControlsDlg::Show(uint32_t id, int32_t value)
{
    QWidget* editor = m_Editors[id];
    // Without the blocker, setChecked or setValue would signal a change and call Apply again.
    const QSignalBlocker quiet(editor);
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        box->setChecked(value != 0);
    else if (auto* list = qobject_cast<QComboBox*>(editor))
        list->setCurrentIndex(list->findData(value));
    else if (auto* number = qobject_cast<QSpinBox*>(editor))
        number->setValue(value);
}

void CCaptureControlsDlg::Run(QWidget* owner, ICaptureControls& controls, const QString& deviceName)
{
    CCaptureControlsDlg dialog(owner, controls, deviceName);
    // Blocks until the dialog closes, so the controls need to stay valid only for the length of
    // this call.
    dialog.exec();
}
