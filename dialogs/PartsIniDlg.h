#pragma once
// The settings-file panel: two buttons that ask the host to save the
// camera's image settings to a settings file or to load them from one.
// Shown for every camera outside the infrared heads.
#include "dialogs/PartsBaseDlg.h"

class QPushButton;

class CPartsIniDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsIniDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;

protected:
    void OnInitDialog() override;

private:
    QPushButton* m_Save = nullptr;
    QPushButton* m_Load = nullptr;
};
