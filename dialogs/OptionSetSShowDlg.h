#pragma once
// The slide-show page of the options: the interval, the skip count, the
// controller and measurement data during the show, and what each click
// does.
#include <QWidget>

class CSpinButtonCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;

class COptionSetSShowDlg : public QWidget {
    Q_OBJECT
public:
    explicit COptionSetSShowDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    void Apply();
    void OnIntervalChange();
    void OnSkipChange();
    // The interval spin moved: its edit shows seconds.
    void OnVScroll();

    QLineEdit* m_IntervalEdit = nullptr;
    CSpinButtonCtrl* m_IntervalSpin = nullptr;
    QLineEdit* m_SkipEdit = nullptr;
    CSpinButtonCtrl* m_SkipSpin = nullptr;
    QCheckBox* m_Controller = nullptr;
    QCheckBox* m_Measure = nullptr;
    QComboBox* m_Click[4] = {};
};
