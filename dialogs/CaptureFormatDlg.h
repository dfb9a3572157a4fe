#pragma once
// The formats a video device offers, to choose the one it runs in.
#include "media/CaptureFormat.h"

#include <QDialog>

class QListWidget;

class CCaptureFormatDlg : public QDialog {
public:
    // Shows the table's formats with the current one selected.
    CCaptureFormatDlg(QWidget* owner, const CAPTUREFORMAT* formats, int32_t count, int32_t width, int32_t height,
                      const uint8_t subtype[16]);
    // The selected format after the dialog was accepted; null when none.
    const CAPTUREFORMAT* Chosen() const;
    // Shows the dialog; the format chosen, null when cancelled or none.
    static const CAPTUREFORMAT* Choose(QWidget* owner, const CAPTUREFORMAT* formats, int32_t count, int32_t width,
                                       int32_t height, const uint8_t* subtype);

    // "1280 × 720  YUY2"
    static QString FormatText(const CAPTUREFORMAT& format);

private:
    const CAPTUREFORMAT* m_Formats;
    QListWidget* m_List;
};
