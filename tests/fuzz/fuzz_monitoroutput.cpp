// The monitor-output dialogs on a simulated USB2 camera whose registers the
// input fills: byte 0 picks the kind (120 to 128), then two bytes (low
// first) for each register of kRegisters, then four bytes whose bits make
// those registers fail to read. Each following 4-byte record is one control
// change: operation, then three argument bytes. After every change each
// row shows a value within its range, the bits of the figures' registers
// that no field names are as read, and nothing was written after a read
// that failed within that change. Each layout's dialog is built once (its
// controls cost more than an input) and opened again for every input, as a
// dialog made then would be.
#include "app/ZurazuzApp.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/ImageSetDlgVGA.h"
#include "dialogs/ImageSetDlgVGA2.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

using zmtest::CSimUsb2Camera;

constexpr uint32_t kRegisters[] = {17,  18,  20,  22,  23,  24,  64,  66,  68,  70,  72,  74,  80,  82,  84,  86,
                                   88,  90,  96,  98,  100, 102, 145, 146, 148, 150, 151, 152, 162, 228, 24,  24};
constexpr size_t kRegisterCount = sizeof(kRegisters) / sizeof(kRegisters[0]);
constexpr size_t kHeaderBytes = 1 + 2 * kRegisterCount + 4;
constexpr size_t kMaxChanges = 64;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_monitoroutput: %s\n", what);
        std::abort();
    }
}

bool IsSecondLayout(int32_t kind)
{
    return kind == 121 || kind == 124 || kind == 126 || kind == 128;
}

// Bits of a figure's registers that no field of the first layout names.
void UnnamedBits(const uint16_t regs[kFigureRegisters], int32_t figure, uint16_t out[kFigureRegisters])
{
    std::copy(regs, regs + kFigureRegisters, out);
    for (int32_t field = 0; field < FIG_FIELDS; ++field)
        SetFigureField(out, figure, FIGUREFIELD(field), 0);
}

struct RUN {
    CSimUsb2Camera* sim = nullptr;
    CImageSetDlgVGABase* dialog = nullptr;
    std::set<uint32_t> failing;
    bool second = false;
    uint16_t unnamed[2][kFigureRegisters] = {};
    bool figureRead[2] = {};
};

// What the camera holds, also in a register whose reads fail.
uint16_t ReadSim(const RUN& run, uint32_t reg)
{
    return uint16_t(run.sim->fpga.Held(reg));
}

void Change(RUN& run, const uint8_t* record)
{
    CImageSetDlgVGABase& dialog = *run.dialog;
    const uint8_t op = record[0] % 12;
    const int32_t value = int16_t(record[2] | record[3] << 8);
    auto click = [&](int id) {
        if (auto* button = dialog.findChild<QAbstractButton*>(QString::number(id)))
            button->click();
    };
    switch (op) {
    case 0:
    case 1:
    case 2: {
        const auto row = VGAROW(record[1] % VROW_COUNT);
        if (dialog.m_Rows[row].Edit)
            dialog.m_Rows[row].Edit->setText(QString::number(value));
        break;
    }
    case 3: click(record[1] & 1 ? 1118 : 1117); break;
    case 4: click(4514); break;
    case 5: click(4500); break;
    case 6: click(4515); break;
    case 7: click(record[1] & 1 ? 1099 : 1100); break;
    case 8: click(1095); break;
    case 9: {
        auto* field = dialog.findChild<QFrame*>(QString::number(record[1] & 1 ? 1120 : 1119));
        SetColorChooser([record](QWidget*, COLORREF* colour) {
            *colour = RGB(record[1], record[2], record[3]);
            return (record[3] & 1) != 0;
        });
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(record[2] % 300, record[3] % 30));
        break;
    }
    case 10: {
        // A register starts or stops failing.
        const uint32_t reg = kRegisters[record[1] % kRegisterCount];
        if (record[2] & 1) {
            run.sim->fpga.Fail(reg);
            run.failing.insert(reg);
        }
        break;
    }
    default: {
        CMessageBoxRecorder boxes(record[1] & 1 ? IDYES : IDNO);
        click(1089);
        break;
    }
    }
}

// Nothing written after a read of a failing register, in the calls of one change.
void CheckNoWriteAfterFailedRead(const RUN& run)
{
    bool failed = false;
    for (const std::string& call : run.sim->Calls()) {
        unsigned reg = 0;
        if (std::sscanf(call.c_str(), "ReadFpgaRegister(%u)", &reg) == 1 && run.failing.count(reg))
            failed = true;
        if (failed)
            Check(call.rfind("WriteFpgaRegister", 0) != 0, "a write after a failed read");
    }
}

void CheckRows(const RUN& run)
{
    for (int32_t r = 0; r < VROW_COUNT; ++r) {
        const CImageSetDlgVGABase::ROWCONTROLS& row = run.dialog->m_Rows[r];
        if (!row.Spin)
            continue;
        const int low = std::min(row.Spin->Lower(), row.Spin->Upper());
        const int high = std::max(row.Spin->Lower(), row.Spin->Upper());
        Check(row.Spin->GetPos() >= low && row.Spin->GetPos() <= high, "a spin outside its range");
        Check(high <= 32767, "a row past its cap");
    }
    for (int32_t figure = 0; figure < 2; ++figure) {
        for (int32_t field = 0; field < 4; ++field) {
            const auto& row = run.dialog->m_Rows[VROW_FIGURE0 + 4 * figure + field];
            Check(row.Slider->value() >= 0 && row.Slider->value() <= row.Slider->maximum(), "a figure row");
        }
    }
    if (run.second)
        return;
    for (int32_t figure = 0; figure < 2; ++figure) {
        if (!run.figureRead[figure])
            continue;
        uint16_t regs[kFigureRegisters];
        for (int32_t i = 0; i < kFigureRegisters; ++i)
            regs[i] = ReadSim(run, FigureRegister(figure, i));
        uint16_t unnamed[kFigureRegisters];
        UnnamedBits(regs, figure, unnamed);
        Check(std::equal(unnamed, unnamed + kFigureRegisters, run.unnamed[figure]), "unnamed bits changed");
    }
}

// The dialog of the layout, built on the camera of the first input that
// asks for it and kept to the end, as the application is.
CImageSetDlgVGABase& Dialog(bool second)
{
    static CImageSetDlgVGABase* dialogs[2] = {};
    CImageSetDlgVGABase*& dialog = dialogs[second ? 1 : 0];
    if (!dialog)
        dialog = second ? static_cast<CImageSetDlgVGABase*>(new CImageSetDlgVGA2) : new CImageSetDlgVGA;
    return *dialog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_monitoroutput";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    if (size < kHeaderBytes)
        return 0;
    CCameraContext& camera = theApp.m_Camera[0];
    theApp.m_ActiveCamera = 0;
    const int32_t kind = 120 + data[0] % 9;
    RUN run;
    run.sim = zmtest::InstallSimUsb2(camera, kind);
    camera.m_Type = kind;
    camera.m_GlobalGain = 0;
    camera.m_Exposure = 0;
    run.second = IsSecondLayout(kind);
    for (size_t i = 0; i < kRegisterCount; ++i)
        run.sim->fpga.Write(kRegisters[i], uint32_t(data[1 + 2 * i] | data[2 + 2 * i] << 8));
    const uint32_t failMask = uint32_t(data[kHeaderBytes - 4]) | uint32_t(data[kHeaderBytes - 3]) << 8 |
                              uint32_t(data[kHeaderBytes - 2]) << 16 | uint32_t(data[kHeaderBytes - 1]) << 24;
    for (size_t i = 0; i < kRegisterCount; ++i) {
        if (failMask & (1u << i)) {
            run.sim->fpga.Fail(kRegisters[i]);
            run.failing.insert(kRegisters[i]);
        }
    }
    for (int32_t figure = 0; figure < 2 && !run.second; ++figure) {
        run.figureRead[figure] = true;
        uint16_t regs[kFigureRegisters];
        for (int32_t i = 0; i < kFigureRegisters; ++i) {
            run.figureRead[figure] &= !run.failing.count(FigureRegister(figure, i));
            regs[i] = ReadSim(run, FigureRegister(figure, i));
        }
        UnnamedBits(regs, figure, run.unnamed[figure]);
    }
    const COLORCHOOSER previous = SetColorChooser({});
    run.dialog = &Dialog(run.second);
    run.sim->ClearCalls();
    run.dialog->Reopen();
    const std::vector<std::string> opening = run.sim->Calls();
    Check(std::none_of(opening.begin(), opening.end(),
                       [](const std::string& c) { return c.rfind("WriteFpgaRegister", 0) == 0; }),
          "a write at opening");
    CheckRows(run);
    const size_t changes = std::min((size - kHeaderBytes) / 4, kMaxChanges);
    for (size_t n = 0; n < changes; ++n) {
        run.sim->ClearCalls();
        Change(run, data + kHeaderBytes + 4 * n);
        CheckNoWriteAfterFailedRead(run);
        CheckRows(run);
    }
    SetColorChooser(previous);
    camera.m_pUsb2.reset();
    camera.m_Type = camera.m_Kind = 0;
    return 0;
}
