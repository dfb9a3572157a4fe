#pragma once
// What the two monitor-output dialogs share: the camera's own monitor
// picture of the USB2 cameras that drive a monitor (white-balance gains,
// the manual gain and shutter, two overlay figures with a centre, radii and
// a colour) set through the camera's FPGA registers, and storing these
// settings in the camera. Every change goes to the camera at once; OK and
// Cancel only close the dialog. The figures' registers are read once when
// the dialog opens and kept in step with every write; a figure whose
// registers could not be read stays disabled, and a change that must read a
// register first writes nothing when that read fails.
#include "dialogs/MonitorOutputRegs.h"

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <initializer_list>

class CCameraContext;
class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The slider rows (the tolerance rows have no slider).
enum VGAROW : int32_t {
    VROW_GAIN_B = 0,  // slider 4004
    VROW_GAIN_G,      // 4007
    VROW_GAIN_R,      // 4010
    VROW_MANUAL_GAIN, // 4031
    VROW_SHUTTER,     // 4046
    VROW_FIGURE0,     // 1501, 1504, 1507, 1510: centre X, centre Y, radius X, radius Y
    VROW_FIGURE1 = VROW_FIGURE0 + 4,  // 1601 ...
    VROW_TOLERANCE_LOW = VROW_FIGURE1 + 4,  // edit 4013, spin 4014
    VROW_TOLERANCE_HIGH,                    // edit 4015, spin 4016
    VROW_COUNT,
};

// The rows' FPGA registers of the white-balance gains.
constexpr uint32_t kMonitorGainRegister[3] = {98, 100, 102};
constexpr uint32_t kOutputFlagsRegister = 96;
constexpr uint32_t kStillRegister = 162;
constexpr uint32_t kStoreRegister = 228;

class CImageSetDlgVGABase : public QDialog {
    Q_OBJECT
public:
    CCameraContext& Camera() const;
    int32_t Kind() const;

    // ---- the logic the controls reach ---------------------------------------------------
    void OnRowChanged(VGAROW row);
    void OnSliderMoved(VGAROW row);
    void OnFigureOn(int32_t figure);
    void OnDefaults();
    void OnSaveToCamera();
    // The control's row value as a program write: the edit's change
    // notification then does the row's work.
    void WriteRow(VGAROW row, int32_t value);
    // Moves a row's slider and spin without notification.
    void MoveRow(VGAROW row, int32_t value);
    // Moves a row to the value it kept of a typed one, which the edit then
    // shows.
    void ShowKept(VGAROW row, int32_t typed, int32_t kept);
    // Opens the dialog again on the controls it has: every control as a
    // dialog made now has it, read from the camera as at its opening.
    virtual void Reopen();

    int32_t m_Initialized = 0;
    int32_t m_CameraIndex = 0;
    uint16_t m_Line1[kFigureRegisters] = {};  // figure 1's registers
    uint16_t m_Line2[kFigureRegisters] = {};  // figure 2's registers
    bool m_LineRead[2] = {};                  // the figure's registers were read at opening

    struct ROWCONTROLS {
        CTrackBar* Slider = nullptr;
        QLineEdit* Edit = nullptr;
        CSpinButtonCtrl* Spin = nullptr;
    };
    ROWCONTROLS m_Rows[VROW_COUNT];

protected:
    CImageSetDlgVGABase(int templateId, bool secondLayout, QWidget* parent);

    // Builds the controls and runs the opening.
    void Build();

    // ---- what each register layout does ------------------------------------------------
    // The register of index i (0-5) of a figure's shadow.
    virtual uint32_t ShadowRegister(int32_t figure, int32_t index) const = 0;
    virtual bool FigureIsOn(int32_t figure) const = 0;
    // Centre X, centre Y, radius X, radius Y as shown.
    virtual int32_t FigureValue(int32_t figure, int32_t field) const = 0;
    virtual int32_t FigureFieldMax(int32_t field) const = 0;
    // Puts a typed value into the figure's registers and writes them;
    // returns what the row shows.
    virtual int32_t StoreFigureValue(int32_t figure, int32_t field, int32_t value) = 0;
    virtual void WriteFigureOn(int32_t figure, bool on) = 0;
    virtual void StoreDefaultColours() = 0;
    // The white-balance check box (4514) and, in the first layout, the
    // colour/monochrome one (4500).
    virtual void OnOutputMode() = 0;
    // Checks before a save; false ends it.
    virtual bool MaySave() { return true; }
    // The colour fields: painting and a click.
    virtual void PaintColourField(int32_t figure, QFrame* field) = 0;
    virtual void ClickColourField(int32_t figure, QFrame* field, QPoint at) = 0;

    uint16_t* Shadow(int32_t figure) { return figure == 0 ? m_Line1 : m_Line2; }
    const uint16_t* Shadow(int32_t figure) const { return figure == 0 ? m_Line1 : m_Line2; }
    // Reads a register; false (with a line on the error output) when the
    // read failed.
    bool ReadRegister(uint32_t reg, uint32_t* value);
    void WriteRegister(uint32_t reg, uint32_t value);
    // Registers 98, 100 and 102; false when one could not be read.
    bool ReadGains(uint32_t values[3]);
    // The three gain rows moved to values (their edits write the values
    // back) and their nine controls enabled.
    void ShowGains(const uint32_t values[3]);
    void EnableGains(bool enabled);
    QWidget* Control(int id) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_SecondLayout = false;
    QCheckBox* m_FigureOn[2] = {};
    QFrame* m_ColourField[2] = {};
    QCheckBox* m_WhiteBalance = nullptr;  // 4514

private:
    void CreateControls();
    void OnInitDialog();
    struct ROWTEXT {
        VGAROW Row;
        const char* Japanese;
        const char* English;
    };
    QGroupBox* MakeRowGroup(const char* japanese, const char* english, std::initializer_list<ROWTEXT> rows,
                          QWidget* beside = nullptr);
    QWidget* MakeFigureGroup(int32_t figure);
    void BindRow(VGAROW row, int min, int max, int position, int tick);
    void SetupRows();
    // Reads the figures' registers into m_Line1, m_Line2 and m_LineRead.
    void ReadShadows();
    void EnableFigure(int32_t figure, bool enabled);
    void StoreInCamera();
};
