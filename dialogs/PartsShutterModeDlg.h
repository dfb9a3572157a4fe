#pragma once
// Rolling or global shutter of the kind-14 camera, chosen from a list whose
// entries are compared in the language shown.
#include "dialogs/PartsBaseDlg.h"

class QComboBox;

class CPartsShutterModeDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsShutterModeDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;

    // An entry of the list was chosen.
    void OnSelectMode();

protected:
    void OnInitDialog() override;

private:
    QComboBox* m_List = nullptr;  // 11016
};
