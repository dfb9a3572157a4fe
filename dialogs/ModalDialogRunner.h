#pragma once
// Runs the settings and tool dialogs that the control panel opens modally.
// Each is named by its template id; a dialog that is not built yet answers
// IDCANCEL without a window. Tests answer every dialog themselves.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// Template ids of the modal dialogs.
enum : int32_t {
    IDD_SAVESET = 6110,
    IDD_OPTIONSET = 6120,
    IDD_CAMERASET = 6130,
    IDD_CAMERASET_S = 6131,
    IDD_IMAGESET = 6140,
    IDD_IMAGESET_S = 6141,
    IDD_IMAGESET_INGAAS = 6142,
    IDD_IMAGESET_CNV = 6143,
    IDD_IMAGESET_VISIBLE = 6144,
    IDD_IMAGESET_VGA = 6145,
    IDD_IMAGESET_VGA2 = 6146,
    IDD_BINARY = 6150,
    IDD_AUTOIRISSET = 6160,
    IDD_FOCUS = 6170,
    IDD_MULTIFOCUS = 6180,
    IDD_SCALESET = 6190,
    IDD_LENGTHSELECT = 6201,
    IDD_AREASELECT = 6202,
    IDD_ANGLESELECT = 6203,
    IDD_LINESELECT = 6204,
};

using ModalDialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* owner)>;
// IDOK or IDCANCEL.
using ModalDialogAnswerer = std::function<int(int32_t templateId)>;

// Tests: the dialog is made as the program makes it and handed to the
// driver instead of being shown; the driver ends it as a user would.
using ModalDialogDriver = std::function<void(int32_t templateId, QDialog& dialog)>;

// Runs dialog templateId made by make, or by the runner's own factory of
// that template (none: not built yet, IDCANCEL), and returns IDOK or
// IDCANCEL.
int RunModalDialog(int32_t templateId, QWidget* owner, const ModalDialogFactory& make = {});
// Tests: every dialog answered by answerer, none shown; empty restores.
void SetModalDialogAnswerer(ModalDialogAnswerer answerer);
// Tests: every dialog made and handed to driver; empty restores.
void SetModalDialogDriver(ModalDialogDriver driver);
