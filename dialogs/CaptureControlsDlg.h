#pragma once
// The controls of a video device in a dialog: a number box for each integer
// control, a check box for each switch, a list for each menu. Values are read
// when the dialog opens and set as soon as they change; a value the device
// refuses or adjusts shows as the device reports it back.
#include "media/CaptureControls.h"

#include <QDialog>

#include <map>

class CCaptureControlsDlg : public QDialog {
public:
    CCaptureControlsDlg(QWidget* owner, ICaptureControls& controls, const QString& deviceName);
    // Shows the dialog until the user closes it.
    static void Run(QWidget* owner, ICaptureControls& controls, const QString& deviceName);

private:
    QWidget* MakeEditor(const CAPTURECONTROL& control);
    void Apply(uint32_t id, int32_t value);
    void Show(uint32_t id, int32_t value);

    ICaptureControls& m_Controls;
    std::map<uint32_t, QWidget*> m_Editors;
};
