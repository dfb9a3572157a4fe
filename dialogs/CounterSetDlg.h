#pragma once
// "自動カウンター", the modeless automatic counter dialog: the detection
// method, colour or level, the blob size limits, the result rows and the
// count-mark colour. "実行" (and Enter) and "テスト実行" ask the main window
// for a counting run (WM_RUN_COUNTER, wParam 1 and 0); the run writes its
// picture into m_PreviewImage and its text into edit 1163, which timer 1372
// shows within 50 ms. Closing (its button, Escape or the title bar) hides it
// and sends WM_COUNTERSET_CLOSED (wParam 1) to the main window, which
// deletes it.
#include "imaging/DibImage.h"
#include "measure/CounterResultView.h"

#include "dialogs/ModelessSetDlg.h"

#include <cstdint>

class CColorBox;
class CSpinButtonCtrl;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

constexpr int TIMER_COUNTER_PREVIEW = 1372;
constexpr int COUNTER_PREVIEW_PERIOD = 50;  // ms
constexpr int COUNTER_PREVIEW_WIDTH = 280;
constexpr int COUNTER_PREVIEW_HEIGHT = 210;
constexpr COLORREF COUNTER_BOX_DISABLED = 0xC0C0C0;
constexpr int32_t MEASURE_STATE_PICK_COLOR = 3;

// An edit with its up-down control, the setting it gives and the range.
struct COUNTERFIELD {
    QLineEdit* Edit;
    CSpinButtonCtrl* Spin;
    int32_t* Setting;
};

class CCounterSetDlg : public CModelessSetDlg, public CCounterResultView {
    Q_OBJECT
public:
    explicit CCounterSetDlg(QWidget* parent = nullptr);

    CDibImage* PreviewImage() override { return &m_PreviewImage; }
    void SetResultText(const std::u16string& text) override;

    // Run (1) or test run (0): the settings from the controls, then
    // WM_RUN_COUNTER with that flag to the main window.
    void OnRun(int32_t addPoints);
    // Combo 1009 (once initialised): the method, label 1161, the flag.
    void OnMethodChanged(int index);
    // A left click in the detection colour box.
    void OnDetectColorClick();
    // Stops the timer, hides the dialog and tells the main window.
    void OnClose() override;
    // Timer 1372: the preview and the detection colour box are drawn again.
    void OnPreviewTimer();
    // The colour the detection box shows.
    COLORREF DetectBoxColor() const;

    CDibImage m_PreviewImage;      // 32 bits per pixel
    int32_t m_ColorMethod = 0;     // 1 with the colour method
    int32_t m_Initialized = 0;

protected:
    void accept() override;
    void OnTick() override { OnPreviewTimer(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateMethodGroup();
    QWidget* CreateDetectGroup();
    QWidget* CreateSizeGroup();
    QWidget* CreateResultGroup();
    QWidget* CreateMarkGroup();
    QWidget* CreatePreviewColumn();
    COUNTERFIELD Field(int editId, int spinId, int lower, int upper, int32_t* setting);
    // A labelled row of an edit with its spin.
    static void AddFieldRow(QGridLayout* layout, int row, QLabel* label, const COUNTERFIELD& field);
    void OnInitDialog();
    void ShowMethod(int32_t type);
    // The edit's signed number clamped into its spin's range (the spin's
    // position when the edit holds no number); the spin follows.
    static int32_t ReadField(const COUNTERFIELD& field);

    QComboBox* m_Method = nullptr;      // 1009
    CColorBox* m_DetectBox = nullptr;   // 5023
    QLabel* m_LevelLabel = nullptr;     // 1161
    COUNTERFIELD m_Fields[4] = {};      // level, min, max, result rows
    QWidget* m_PreviewArea = nullptr;   // 1158
    QPlainTextEdit* m_Result = nullptr; // 1163
};
