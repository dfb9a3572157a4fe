#pragma once
// The start-up camera picker "カメラ設定": the cameras found, one line per
// list entry in both lists; the choice of camera 1, of camera 2 in
// two-camera mode, and whether the picker shows at later starts. Ends with
// IDOK (the choice is written into theApp), IDCANCEL (close box, Escape) or
// 3 when no camera line could be shown.
#include "app/LoadingDlg.h"
#include "camera/CameraList.h"
#include "platform/Event.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QCheckBox;
class QListWidget;
class QPushButton;

constexpr int LOGINSET_NO_CAMERA = 3;

class CLoginSet : public QDialog {
    Q_OBJECT
public:
    explicit CLoginSet(QWidget* parent = nullptr);

    // Fills the lists behind the wait dialog, then runs modally unless no
    // line could be shown (3).
    int DoModal();
    void OnInitDialog();
    // Both steps of a fill on the calling (user-interface) thread: button 1089.
    void OnRefresh();
    void OnTwoCameraMode();
    void OnOK();
    void reject() override;

    // The line of an entry, by its interface kind.
    static QString LineText(const CAMERALISTENTRY& entry);

    CCameraList m_CameraList;
    QListWidget* m_List1 = nullptr;        // 1108
    QListWidget* m_List2 = nullptr;        // 1111
    QPushButton* m_TwoCamera = nullptr;    // 1110, a check box with a push-button look
    QPushButton* m_Start = nullptr;        // 1
    QPushButton* m_Refresh = nullptr;      // 1089
    QCheckBox* m_NoShow = nullptr;         // 1112
    CLoadingDlg* m_pLoadingDlg = nullptr;  // only during the initial fill
    std::unique_ptr<CEvent> m_ListDone;

private:
    // The worker's part of a fill: the list (the start-up scan's, else a
    // scan of its own) and its lines. Touches no widget.
    void CollectCameraLines();
    // The user-interface part: the lines into both lists, line 0 chosen,
    // 1110 enabled with two lines; with none the dialog ends with 3.
    void ShowCameraLines();
    int SelectedLine(const QListWidget* list) const;
    void Refuse(uint32_t textId);

    QStringList m_Lines;
    bool m_NoLine = false;
};
