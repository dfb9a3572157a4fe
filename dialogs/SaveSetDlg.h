#pragma once
// The quick save popup: automatic naming, saving measurement data with the
// image, saving the shown area, and the image file format. It opens at the
// pointer, closes once the pointer leaves it or on a right press, Enter or
// Escape, and writes what it shows into theApp's save settings however it
// closes.
#include "dialogs/PopupDlg.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CSaveSetDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CSaveSetDlg(QWidget* parent = nullptr);

    void OnAutoName();
    void OnSaveMeasure();
    void OnSaveArea();
    // The controls into theApp.m_Save.
    void WriteBack();

    void done(int result) override;

    QCheckBox* m_Auto = nullptr;           // 2200
    QRadioButton* m_AutoMode[2] = {};      // 2201, 2202
    QLineEdit* m_Base = nullptr;           // 2203
    QCheckBox* m_Measure = nullptr;        // 2204
    QRadioButton* m_MeasureMode[3] = {};   // 2205-2207
    QCheckBox* m_SaveArea = nullptr;       // 2212
    QRadioButton* m_Format[6] = {};        // Bmp, Jpg, Tiff, Png, Csv, Raw

private:
    void CreateControls();
    void OnInitDialog();
    void EnableMeasureModes(bool on);

    bool m_WrittenBack = false;
};
