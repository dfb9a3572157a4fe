#pragma once
// The thumbnail page of the options: how often thumbnails are made, whether
// only those in view, and the watching of the folder.
#include <QWidget>

class CSpinButtonCtrl;
class QCheckBox;
class QLineEdit;

class COptionSetThumbnaiDlg : public QWidget {
    Q_OBJECT
public:
    explicit COptionSetThumbnaiDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    void Apply();
    void OnTnTimeChange();
    void OnFolderTimeChange();

    QLineEdit* m_TnTimeEdit = nullptr;
    CSpinButtonCtrl* m_TnTimeSpin = nullptr;
    QCheckBox* m_TnShow = nullptr;
    QCheckBox* m_FolderCheck = nullptr;
    QLineEdit* m_FolderTimeEdit = nullptr;
    CSpinButtonCtrl* m_FolderTimeSpin = nullptr;
};
