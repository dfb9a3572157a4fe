#pragma once
// The register settings of the 64x64 ROIC head: exposure and five read-out
// choices, sent as one record on Apply. Nothing is kept: each opening
// starts from the first entries and the shortest exposure.
#include "dialogs/PartsBaseDlg.h"
#include "dialogs/RoicRecord.h"

class QComboBox;
class QLineEdit;

class CPartsROICDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsROICDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;

    // Button 11035: the record goes to the controller, which sends it
    // before its next frame; the box shows the exposure sent.
    void OnApply();
    // The panel's choices as they stand.
    ROICCHOICES Choices() const;

protected:
    void OnInitDialog() override;

private:
    // A caption and its list in the row at y.
    QComboBox* AddListRow(int id, const QString& caption, const QStringList& entries, int y);

    QLineEdit* m_Exposure = nullptr;  // 11043
    QComboBox* m_Stability = nullptr;    // 11036
    QComboBox* m_Response = nullptr;     // 11037
    QComboBox* m_Gain = nullptr;         // 11038
    QComboBox* m_Sensitivity = nullptr;  // 11039
    QComboBox* m_Skimming = nullptr;     // 11040
};
