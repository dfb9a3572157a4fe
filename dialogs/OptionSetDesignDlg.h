#pragma once
// The design page of the options: where the panel and the thumbnail strip
// sit, the language of the next start (stored at once), the camera dialog
// at start-up and the order of the control panel's sections.
#include <QWidget>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

class COptionSetDesignDlg : public QWidget {
    Q_OBJECT
public:
    explicit COptionSetDesignDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    void Apply();
    // 1116 and 1117: the selected line moves one place and stays selected.
    void OnMoveUp();
    void OnMoveDown();
    void OnLanguageSelChange();

    // The section values of the order list's lines, top to bottom.
    std::vector<int32_t> OrderValues() const;

    QCheckBox* m_MenuLeft = nullptr;
    QCheckBox* m_StripTop = nullptr;
    QCheckBox* m_StripFirst = nullptr;
    QComboBox* m_Language = nullptr;
    QCheckBox* m_CameraSelect = nullptr;
    QListWidget* m_Order = nullptr;
    QPushButton* m_Up = nullptr;
    QPushButton* m_Down = nullptr;

private:
    void MoveSelected(int32_t delta);
};
