#pragma once
// The image settings of the visible-light cameras: the panels that apply
// in two columns, and saving and loading the settings as a settings file.
#include "dialogs/ImageSetDlgBase.h"

class CImageSetDlgVisibleLight : public CImageSetDlgBase {
    Q_OBJECT
public:
    explicit CImageSetDlgVisibleLight(QWidget* parent = nullptr);

    void LayoutPanels() override;
    void OnSaveSettingsFile();
    // Reads a settings file; the shown panels show its values.
    void OnLoadSettingsFile();
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // Tests: the local time the save names its file by.
    LocalClock m_Clock;
};
