#pragma once
// The two-camera page of the options: whether to start in two-camera mode
// and which functions the two cameras share. The filter link is never
// offered (its box stays unchecked and disabled, and is stored so).
#include <QWidget>

class QCheckBox;

class COptionSet2CamDlg : public QWidget {
    Q_OBJECT
public:
    explicit COptionSet2CamDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    void Apply();

    QCheckBox* m_Run = nullptr;
    QCheckBox* m_Links[8] = {};  // by LINK_ index
};
