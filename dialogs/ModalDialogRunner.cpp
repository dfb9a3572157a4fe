/*
 * Turns a template id into a dialog, runs it and reduces its result to IDOK or IDCANCEL.
 * RunModalDialog asks three sources in turn: an installed answerer, which needs no dialog at all;
 * then a factory, the caller's or one from the table; and last an installed driver, which takes
 * the place of exec. Answerer and driver are process-wide and stay in force until they are set
 * again.
 */
#include "dialogs/ModalDialogRunner.h"

#include "dialogs/AutoIrisSetDlg.h"
#include "dialogs/BinaryDlg.h"
#include "dialogs/CameraSetDlg.h"
#include "dialogs/CameraSetDlgS.h"
#include "dialogs/FocusDlg.h"
#include "dialogs/ImageSetDlg.h"
#include "dialogs/ImageSetDlgCnv.h"
#include "dialogs/ImageSetDlgInGaAs.h"
#include "dialogs/ImageSetDlgS.h"
#include "dialogs/ImageSetDlgVGA.h"
#include "dialogs/ImageSetDlgVGA2.h"
#include "dialogs/ImageSetDlgVisibleLight.h"
#include "dialogs/MultiFocusDlg.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/SaveSetDlg.h"
#include "platform/WinTypes.h"

namespace {

// A local static is constructed at the first call, so the hook can be set or read during start-up
// whatever the order of static initialisation.
ModalDialogAnswerer& Answerer()
{
    static ModalDialogAnswerer answerer;
    return answerer;
}

ModalDialogDriver& Driver()
{
    static ModalDialogDriver driver;
    return driver;
}

template <class Dialog>
std::unique_ptr<QDialog> Make(QWidget* owner)
{
    return std::make_unique<Dialog>(owner);
}

// The dialogs the runner makes itself, by template.
struct BUILTDIALOG {
    int32_t templateId;
    std::unique_ptr<QDialog> (*make)(QWidget* owner);
};

// Templates without an entry, such as IDD_SCALESET, run only when the caller passes a factory of
// its own; otherwise RunModalDialog returns IDCANCEL.
constexpr BUILTDIALOG kBuiltDialogs[] = {
    {IDD_IMAGESET, &Make<CImageSetDlg>},
    {IDD_IMAGESET_INGAAS, &Make<CImageSetDlgInGaAs>},
    {IDD_IMAGESET_CNV, &Make<CImageSetDlgCnv>},
    {IDD_IMAGESET_VISIBLE, &Make<CImageSetDlgVisibleLight>},
    {IDD_SAVESET, &Make<CSaveSetDlg>},
    {IDD_CAMERASET, &Make<CCameraSetDlg>},
    {IDD_CAMERASET_S, &Make<CCameraSetDlgS>},
    {IDD_BINARY, &Make<CBinaryDlg>},
    {IDD_AUTOIRISSET, &Make<CAutoIrisSetDlg>},
    {IDD_FOCUS, &Make<CFocusDlg>},
    {IDD_MULTIFOCUS, &Make<CMultiFocusDlg>},
    {IDD_IMAGESET_VGA, &Make<CImageSetDlgVGA>},
    {IDD_IMAGESET_VGA2, &Make<CImageSetDlgVGA2>},
    {IDD_IMAGESET_S, &Make<CImageSetDlgS>},
    {IDD_OPTIONSET, &Make<COptionSetDlg>},
};

ModalDialogFactory BuiltFactory(int32_t templateId)
{
    for (const BUILTDIALOG& built : kBuiltDialogs) {
        if (built.templateId == templateId)
            return built.make;
    }
    return {};
}

}  // namespace

int RunModalDialog(int32_t templateId, QWidget* owner, const ModalDialogFactory& make)
{
    if (Answerer())
        return Answerer()(templateId);
    const ModalDialogFactory factory = make ? make : BuiltFactory(templateId);
    if (!factory)
        return IDCANCEL;
    // The pointer owns the dialog even though it has a parent, so it is destroyed on return and
    // does not pile up among the owner's children.
    std::unique_ptr<QDialog> dialog = factory(owner);
    if (!dialog)
        return IDCANCEL;
    if (Driver()) {
        Driver()(templateId, *dialog);
        // A driver that returns without ending the dialog leaves the result at its initial 0,
        // which is Rejected and gives IDCANCEL.
        return dialog->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    return dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void SetModalDialogAnswerer(ModalDialogAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

void SetModalDialogDriver(ModalDialogDriver driver)
{
    Driver() = std::move(driver);
}
