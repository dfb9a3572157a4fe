// What the control panel's items do when clicked.
#include "dialogs/ControlDlg.h"

#include "app/AppMessages.h"
#include "app/ZoomCycle.h"
#include "app/ZurazuzApp.h"
#include "dialogs/AngleSelectDlg.h"
#include "dialogs/AreaSelectDlg.h"
#include "dialogs/CalibrationApply.h"
#include "dialogs/CountFile.h"
#include "dialogs/ControlDlgSettingsBlock.h"
#include "dialogs/CounterSetDlg.h"
#include "dialogs/LengthSelectDlg.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/ScaleSetDlg.h"
#include "media/Capture.h"
#include "measure/MeasureFactory.h"
#include "platform/MessageBox.h"
#include "platform/SharedSetting.h"
#include "view/ToolWindows.h"

#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

// The & 1 brings any stored camera number down to 0 or 1, so the two-element camera array is never
// indexed out of range.
CCameraContext& ActiveCamera()
{
    return theApp.m_Camera[theApp.m_ActiveCamera & 1];
}

// Uses the same masking as ActiveCamera, then flips the result: active 0 gives camera 1, active 1
// gives camera 0.
CCameraContext& OtherCamera()
{
    return theApp.m_Camera[1 - (theApp.m_ActiveCamera & 1)];
}

// A link flag may stay set while one camera is in use, so it counts only together with two-camera
// mode. Handlers test this before they touch OtherCamera.
bool LinkApplies(int link)
{
    return theApp.m_TwoCameraMode && theApp.m_LinkFlags[link];
}

// The style template of a kind's new objects.
const CMeasureBase& ToolStyle(int32_t kind)
{
    // Cross lines and point counters have templates of their own; every other kind shares the
    // measurement style. SelectTool copies the result into a new object.
    return kind == MK_CROSSLINE ? theApp.m_CrossLineStyle
           : kind == MK_COUNTPOINTS ? theApp.m_CounterStyle
                                    : theApp.m_MeasureStyle;
}

// Kind of each tool choice; -1 makes nothing.
int32_t ToolKind(int32_t index)
{
    // Each tool group owns a run of consecutive kind numbers, and the choice within the group is
    // added to the start of its run. Area choice 2 gives 5 + 2 = 7, angle choice 1 gives 9 + 1 =
    // 10. A choice outside its group's range gives -1, and OnItemTool then creates no object.
    switch (index) {
    case ITEM_LENGTH:
        return theApp.m_LengthTool >= 0 && theApp.m_LengthTool <= 4 ? theApp.m_LengthTool : -1;
    case ITEM_AREA:
        return theApp.m_AreaTool >= 0 && theApp.m_AreaTool <= 3 ? 5 + theApp.m_AreaTool : -1;
    case ITEM_ANGLE:
        return theApp.m_AngleTool >= 0 && theApp.m_AngleTool <= 1 ? 9 + theApp.m_AngleTool : -1;
    case ITEM_DRAW:
        // Draw choices have a gap: 0, 2 and 3 become kinds 11, 12 and 13, while 1 and anything
        // else give -1.
        return theApp.m_DrawTool == 0 ? 11 : theApp.m_DrawTool == 2 ? 12 : theApp.m_DrawTool == 3 ? 13 : -1;
    default:
        return 14;  // the point counter
    }
}

// Runs the picker of a tool item; true when a tool was chosen.
bool RunPicker(int32_t index, QWidget* owner)
{
    // Indexed by index - ITEM_LENGTH, so the four item numbers must stay consecutive and in this
    // order: length, area, angle, line.
    const int32_t templates[] = {IDD_LENGTHSELECT, IDD_AREASELECT, IDD_ANGLESELECT, IDD_LINESELECT};
    int32_t chosen = 0;
    const auto make = [index, &chosen](QWidget* parent) -> std::unique_ptr<QDialog> {
        std::unique_ptr<CToolSelectDlg> picker;
        switch (index) {
        case ITEM_LENGTH:
            picker = std::make_unique<CLengthSelectDlg>(parent);
            break;
        case ITEM_AREA:
            picker = std::make_unique<CAreaSelectDlg>(parent);
            break;
        case ITEM_ANGLE:
            picker = std::make_unique<CAngleSelectDlg>(parent);
            break;
        default:
            picker = std::make_unique<CLineSelectDlg>(parent);
            break;
        }
        // The choice is copied out as the picker finishes, because the picker belongs to the
        // unique_ptr handed to RunModalDialog and may be gone when that returns. The raw pointer p
        // is good for as long as the connection, which ends with the picker.
        QObject::connect(picker.get(), &QDialog::finished, [p = picker.get(), &chosen] { chosen = p->m_Chosen; });
        return picker;
    };
    // The picker closes itself as the pointer leaves it, chosen or not: only
    // a click on one of its tools arms one.
    RunModalDialog(templates[index - ITEM_LENGTH], owner, make);
    return chosen != 0;
}

}  // namespace

// Routes a click by item number. The button goes through unchanged and each handler decides what
// it means: 0 is the item's main action, and another value opens a settings dialog or picker, or
// does nothing, depending on the item.
void CControlDlg::OnItemAction(int32_t index, int32_t button)
{
    switch (index) {
    case 0: OnItemLiveMode(button); break;
    case 1: OnItemStillMode(button); break;
    case 2: OnItemTriggerMode(button); break;
    case 3: OnItemZoom(button); break;
    case 4: OnItemFileSave(button); break;
    case 5: OnItemOptions(button); break;
    case 6: OnItemCameraSettings(button); break;
    case 7: OnItemFilterSettings(button); break;
    case 8: OnItemMonitorSettings(button); break;
    case 9: OnItemBinarize(button); break;
    case 10: OnItemAutoIris(button); break;
    case 11: OnItemFocusValue(button); break;
    case 12: OnItemMultiFocus(button); break;
    case 13: OnItemProfile(button); break;
    case 14: OnItemRecord(button); break;
    case 19: OnItemDrawSettings(button); break;
    case 20: OnItemCalibration(button); break;
    // The four tool items and the point counter, item 23, share one handler, since they all end in
    // replacing the single pending object.
    case ITEM_LENGTH:
    case ITEM_AREA:
    case ITEM_ANGLE:
    case ITEM_DRAW:
    case 23:
        OnItemTool(index, button);
        break;
    case 21: OnItemDelete(button); break;
    case 22: OnItemSave(button); break;
    case 24: OnItemAutoCount(button); break;
    case 25: OnItemCountDelete(button); break;
    case 26: OnItemCountSave(button); break;
    default:
        // The drawing-settings and calibration dialogs (19, 20) come with
        // those dialogs.
        break;
    }
    // Reached after every case, also when a handler returned early or its dialog was cancelled, so
    // the items are refreshed from whatever state is left.
    RefreshItems();
    update();
}

void CControlDlg::OnItemLiveMode(int32_t button)
{
    if (button != 0)
        return;
    // The mode is stored before the message goes out, so the main window finds the new mode when
    // it restarts the camera.
    ActiveCamera().m_CaptureMode = CAPTURE_LIVE;
    // Live mode is the only one of the three capture modes that the camera link passes on; still
    // and trigger change the active camera alone.
    if (LinkApplies(LINK_CAMERA))
        OtherCamera().m_CaptureMode = CAPTURE_LIVE;
    SendMessageW(theApp.m_pMainWnd.data(), WM_RESTART_CAMERA);
}

void CControlDlg::OnItemStillMode(int32_t button)
{
    if (button != 0)
        return;
    ActiveCamera().m_CaptureMode = CAPTURE_STOPPED;
    SendMessageW(theApp.m_pMainWnd.data(), WM_STOP_CAPTURE);
}

void CControlDlg::OnItemTriggerMode(int32_t button)
{
    if (button != 0)
        return;
    ActiveCamera().m_CaptureMode = CAPTURE_TRIGGER;
    SendMessageW(theApp.m_pMainWnd.data(), WM_RESTART_CAMERA);
}

// The main button steps the zoom, any other opens the scale dialog. The relayout is posted and so
// runs later, while the status text is sent at once.
void CControlDlg::OnItemZoom(int32_t button)
{
    if (button != 0) {
        RunModalDialog(IDD_SCALESET, this, [](QWidget* owner) { return std::make_unique<CScaleSetDlg>(owner); });
        return;
    }
    const int active = theApp.m_ActiveCamera & 1;
    // A negative zoom is kept as it is; only zero and positive values move on to NextZoom.
    const auto step = [](int32_t zoom) { return zoom < 0 ? zoom : NextZoom(zoom); };
    // With linked scales the step starts from camera 0's zoom even when camera 1 is active, and
    // camera 1 takes over the result, so both end up equal.
    if (LinkApplies(LINK_SCALE)) {
        theApp.m_Zoom[0] = step(theApp.m_Zoom[0]);
        theApp.m_Zoom[1] = theApp.m_Zoom[0];
    } else {
        theApp.m_Zoom[active] = step(theApp.m_Zoom[active]);
    }
    PostMessageW(theApp.m_pMainWnd.data(), WM_RELAYOUT_IMAGE);
    const QString text = ZoomText(theApp.m_Zoom[active]);
    // The message carries only a pointer into text, so it has to be sent and not posted: text must
    // outlive its handling.
    SendMessageW(theApp.m_pMainWnd.data(), WM_SET_STATUS_TEXT, 12, LPARAM(text.utf16()));
}

void CControlDlg::UpdateSaveFilterIndex()
{
    // FileType remembers one choice per colour mode: slot 1 when m_Color is exactly 1, slot 0 for
    // any other value. The index must be worked out again after a dialog that can change these
    // choices.
    theApp.m_Save.FilterIndex = theApp.m_Save.FileType[ActiveCamera().m_Color == 1 ? 1 : 0];
}

void CControlDlg::OnItemFileSave(int32_t button)
{
    if (button == 0) {
        SendMessageW(theApp.m_pMainWnd.data(), WM_SAVE_IMAGE);
        return;
    }
    RunModalDialog(IDD_SAVESET, this);
    // Runs whatever the dialog returned, since its result is not looked at here.
    UpdateSaveFilterIndex();
}

void CControlDlg::OnItemOptions(int32_t button)
{
    // The order of the test matters: with another button the dialog is not opened at all. Anything
    // but OK leaves before the layout and thumbnails are redone.
    if (button != 0 || RunModalDialog(IDD_OPTIONSET, this) != IDOK)
        return;
    UpdateSaveFilterIndex();
    SendMessageW(theApp.m_pMainWnd.data(), WM_RELAYOUT_MAIN);
    SendMessageW(theApp.m_pMainWnd.data(), WM_THUMBNAIL_UPDATE);
    Layout();
}

void CControlDlg::OnItemCameraSettings(int32_t button)
{
    // The main button opens the common camera dialog. Another button shows the capture's own
    // format page for type 1, provided a capture object exists, and the second settings dialog for
    // the other types.
    CCameraContext& camera = ActiveCamera();
    if (button == 0)
        RunModalDialog(IDD_CAMERASET, this);
    else if (camera.m_Type == 1 && camera.m_pCapture)
        camera.m_pCapture->ShowFormatPage(this);
    else if (camera.m_Type != 1)
        RunModalDialog(IDD_CAMERASET_S, this);
}

// Picks an image-settings dialog by button and camera type, snapshots the settings, and undoes the
// dialog's changes on Cancel. Type 1 with the main button shows the device page instead and takes
// no part in the snapshot.
void CControlDlg::OnItemFilterSettings(int32_t button)
{
    CCameraContext& camera = ActiveCamera();
    const int32_t kind = camera.m_Type;
    if (button == 0 && kind == 1) {
        if (camera.m_pCapture) {
            // The flag is 1 just for the length of the ShowDevicePage call.
            theApp.m_PropertyPageOpen = 1;
            camera.m_pCapture->ShowDevicePage(this);
            theApp.m_PropertyPageOpen = 0;
        }
        return;
    }
    // The choice starts from the visible-light dialog and is replaced when a test matches.
    // IsInGaAsKind is asked before the type numbers, so types 129 and 130 get their dialog only if
    // it says no.
    int32_t dialog = IDD_IMAGESET_VISIBLE;
    if (button != 0)
        dialog = kind == 1 ? IDD_IMAGESET : IDD_IMAGESET_S;
    else if (camera.IsInGaAsKind())
        dialog = IDD_IMAGESET_INGAAS;
    else if (kind == 129 || kind == 130)
        dialog = IDD_IMAGESET_CNV;
    // Cancel puts the settings back; the dialogs that drive the camera live
    // also put the camera back.
    const IMAGESETTINGSBLOCK saved = SaveImageSettings(camera);
    if (RunModalDialog(dialog, this) != IDCANCEL)
        return;
    // A second snapshot of what the dialog left behind. It must be taken before the restore,
    // because afterwards the fields equal saved and PutCoolingBack could no longer tell what had
    // changed.
    const IMAGESETTINGSBLOCK left = SaveImageSettings(camera);
    {
        // The overlay passes read the binarisation under the chain's lock.
        std::unique_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
        RestoreImageSettings(camera, saved);
    }
    // The lock is already released here, so the calls to the camera do not hold up threads waiting
    // for the measurement chain.
    if (dialog == IDD_IMAGESET_VISIBLE || dialog == IDD_IMAGESET_S || dialog == IDD_IMAGESET_INGAAS)
        PutCameraBack(camera, saved);
    if (dialog == IDD_IMAGESET_VISIBLE || dialog == IDD_IMAGESET_INGAAS)
        PutCoolingBack(camera, saved, left);
}

void CControlDlg::OnItemMonitorSettings(int32_t button)
{
    if (button != 0)
        return;
    const int32_t kind = ActiveCamera().m_Type;
    const bool vga2 = kind == 121 || kind == 124 || kind == 126 || kind == 128;
    RunModalDialog(vga2 ? IDD_IMAGESET_VGA2 : IDD_IMAGESET_VGA, this);
}

// Toggles binarisation with the main button; any other opens its settings.
void CControlDlg::OnItemBinarize(int32_t button)
{
    if (button != 0) {
        RunModalDialog(IDD_BINARY, this);
        return;
    }
    CCameraContext& camera = ActiveCamera();
    {
        std::unique_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
        // The display thread also reads the switch without the lock.
        const int32_t on = LoadSharedSetting(camera.m_BinaryFlg) ? 0 : 1;
        // The linked camera receives the same value and is not toggled by itself: if the active
        // camera was off and the other on, both end up on.
        StoreSharedSetting(camera.m_BinaryFlg, on);
        if (LinkApplies(LINK_BINARY))
            StoreSharedSetting(OtherCamera().m_BinaryFlg, on);
    }
    // Sent after the lock's block has ended, so the message is not handled with the lock held. The
    // raw link flag is enough, as NotifyImageParamsChanged tests two-camera mode itself.
    NotifyImageParamsChanged(theApp.m_LinkFlags[LINK_BINARY]);
}

void CControlDlg::OnItemAutoIris(int32_t button)
{
    if (button != 0) {
        RunModalDialog(IDD_AUTOIRISSET, this);
        return;
    }
    // The capture thread's automatic iris reads the mode every frame.
    CCameraContext& camera = ActiveCamera();
    const int32_t mode = LoadSharedSetting(camera.m_AutoIris);
    // The modes cycle 0, 1, 2 and back to 0. An unexpected value goes to 1, so the cycle recovers
    // by itself.
    const int32_t next = mode == 0 ? 1 : mode == 1 ? 2 : mode == 2 ? 0 : 1;
    StoreSharedSetting(camera.m_AutoIris, next);
    if (LinkApplies(LINK_AI))
        StoreSharedSetting(OtherCamera().m_AutoIris, next);
    // Mode 0 has no text, and the empty string clears the status field.
    const QString text = next == 1   ? theApp.LoadText(3043)
                         : next == 2 ? theApp.LoadText(3044)
                                     : QString();
    SendMessageW(theApp.m_pMainWnd.data(), WM_SET_STATUS_TEXT, 5, LPARAM(text.utf16()));
}

void CControlDlg::OnItemFocusValue(int32_t button)
{
    if (button != 0)
        return;
    // The image window computes the value while the meter is open; every
    // way of closing the meter ends that.
    g_FocusMeterOn.store(!g_FocusMeterOn.load());
    RunModalDialog(IDD_FOCUS, this);
    g_FocusMeterOn.store(0);
}

void CControlDlg::OnItemMultiFocus(int32_t button)
{
    // With a stopped or still camera both buttons start the all-in-focus message. In the other
    // modes only the main button does something: it opens the dialog.
    const int32_t mode = ActiveCamera().m_CaptureMode;
    if (mode == CAPTURE_STOPPED || mode == CAPTURE_STILL)
        SendMessageW(theApp.m_pMainWnd.data(), WM_ALL_IN_FOCUS);
    else if (button == 0)
        RunModalDialog(IDD_MULTIFOCUS, this);
}

void CControlDlg::OnItemRecord(int32_t button)
{
    if (button == 0)
        SendMessageW(theApp.m_pMainWnd.data(), WM_TOGGLE_RECORDING);
}

QString CControlDlg::ToolName(int32_t index)
{
    // One text per choice, in the order of the choice numbers. The clamps in the switch must match
    // the table lengths, 0 to 4 and 0 to 3, or the lookup would run past the end.
    static const uint32_t length[] = {3151, 3168, 3155, 3156, 3237};
    static const uint32_t area[] = {3158, 3169, 3159, 3160};
    switch (index) {
    case ITEM_LENGTH:
        return theApp.LoadText(length[std::clamp(theApp.m_LengthTool, 0, 4)]);
    case ITEM_AREA:
        return theApp.LoadText(area[std::clamp(theApp.m_AreaTool, 0, 3)]);
    case ITEM_ANGLE:
        return theApp.LoadText(theApp.m_AngleTool == 1 ? 3150 : 3149);
    default:
        return theApp.LoadText(theApp.m_DrawTool == 2 ? 3235 : theApp.m_DrawTool == 3 ? 3236 : 3234);
    }
}

// Arms a measuring or drawing tool. Another button first runs the picker; then the pending object
// is dropped, a new one is made for the chosen kind, and SelectTool either keeps it or, when the
// same tool was pending, turns the tool off.
void CControlDlg::OnItemTool(int32_t index, int32_t button)
{
    // The point counter has no picker, so with item 23 any button arms it directly.
    if (button != 0 && index != 23) {
        const bool chosen = RunPicker(index, this);
        // The label is rewritten before the result is tested, so it agrees with the stored choice
        // even when nothing was picked.
        ItemLabel(index)->setText(ToolName(index));
        ItemLabel(index)->adjustSize();
        if (!chosen)
            return;
    }
    int32_t previousKind = -1;
    {
        // The pending object is shared state guarded by the chain's lock. It is deleted and its
        // pointer cleared in one locked step, so a thread holding the lock cannot meet a dangling
        // pointer. Its kind is kept for the comparison below.
        std::unique_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
        if (theApp.m_ActiveMeasure) {
            previousKind = int32_t(theApp.m_ActiveMeasure->m_Kind);
            delete theApp.m_ActiveMeasure;
            theApp.m_ActiveMeasure = nullptr;
            theApp.m_MeasureState = 0;
        }
    }
    const int32_t kind = ToolKind(index);
    CMeasureBase* object = kind >= 0 ? CreateMeasureObject(MEASUREKIND(kind)) : nullptr;
    if (!object) {
        // Cancelling the pending object of the same tool still turns it off.
        if (kind == previousKind)
            NotifyImageParamsChanged(1);
        return;
    }
    if (kind == 13)
        SelectDrawTool(object, kind, previousKind);
    else
        SelectTool(object, kind, previousKind);
}

// Takes ownership of object: it is either deleted here or handed to theApp.m_ActiveMeasure. The
// caller must already have removed the former pending object, or its pointer would be overwritten
// and lost.
void CControlDlg::SelectTool(CMeasureBase* object, int32_t kind, int32_t previousKind)
{
    // A second click on the armed tool switches it off. If length kind 0 was pending and kind 0
    // comes again, the new object is dropped and the state returns to 0. With nothing pending,
    // previousKind is -1 and cannot match.
    if (kind == previousKind) {
        delete object;
        NotifyImageParamsChanged(1);
        std::unique_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_MeasureState = 0;
        return;
    }
    object->m_Kind = MEASUREKIND(kind);
    std::unique_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
    // Style, pointer and state are set under one lock, so a thread that takes the lock sees a
    // finished object together with state 1.
    object->CopyStyle(ToolStyle(kind));
    theApp.m_ActiveMeasure = object;
    theApp.m_MeasureState = 1;
}

void CControlDlg::SelectDrawTool(CMeasureBase* object, int32_t kind, int32_t previousKind)
{
    SelectTool(object, kind, previousKind);
}

// Tells the main window, with the camera's index, that an image must be brought up to date.
// Cameras in live mode get no message. The other camera is considered only if the caller asks for
// it and two-camera mode is on.
void CControlDlg::NotifyImageParamsChanged(int32_t alsoOther)
{
    const int active = theApp.m_ActiveCamera & 1;
    if (theApp.m_Camera[active].m_CaptureMode != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd.data(), WM_IMAGE_PARAM_CHANGED, WPARAM(active));
    if (alsoOther && theApp.m_TwoCameraMode && theApp.m_Camera[1 - active].m_CaptureMode != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd.data(), WM_IMAGE_PARAM_CHANGED, WPARAM(1 - active));
}

void CControlDlg::ApplySettings(int32_t flag)
{
    if (flag) {
        Layout();
        // The calibration is applied before the notification, so the images are renewed with the
        // new scale. A flag of 0 skips all this and only repaints the panel.
        ApplyCalibration(theApp.m_ScaleChain, theApp.m_Scale.Select, theApp.m_MeasureStyle);
        NotifyImageParamsChanged(1);
    }
    update();
}

void CControlDlg::OnItemCountSave(int32_t button)
{
    // The list pointer is tested before its row count is read. An empty list ends here, before the
    // user is asked for a path.
    if (button != 0 || !CounterList() || CounterList()->topLevelItemCount() == 0)
        return;
    std::u16string path;
    int32_t filter = 0;
    if (!AskResultSavePath(3049, path, filter))
        return;
    std::vector<QString> counts;
    // Only column 1, the count, is collected; the row numbers in column 0 are not passed on.
    for (int i = 0; i < CounterList()->topLevelItemCount(); ++i)
        counts.push_back(CounterList()->topLevelItem(i)->text(1));
    if (!WriteCountFile(path, counts, filter == 1))
        MessageBoxW(this, theApp.LoadText(3264), QString(), MB_OK | MB_ICONERROR);
}

// ==== profile, counter dialog ====================================================

void CControlDlg::OnItemProfile(int32_t button)
{
    if (button != 0)
        return;
    // The item works as a switch. In state 0 it appends a profile and remembers its index, with
    // the point counter at 0; in any other state it removes the last profile and sets index and
    // point to -1.
    if (theApp.m_ProfileState == 0) {
        theApp.m_ProfileIndex = theApp.m_ProfileList.Append();
        theApp.m_ProfileState = 1;
        theApp.m_ProfilePoint = 0;
    } else {
        theApp.m_ProfileList.RemoveLast();
        theApp.m_ProfileState = 0;
        theApp.m_ProfileIndex = -1;
        theApp.m_ProfilePoint = -1;
    }
    NotifyImageParamsChanged(1);
}

void CControlDlg::OnItemAutoCount(int32_t button)
{
    if (button != 0)
        return;
    // Open, or closed but not yet deleted by the main window: shown again.
    if (!theApp.m_CounterSetDlg)
        theApp.m_CounterSetDlg = new CCounterSetDlg(theApp.m_pMainWnd);
    // The dialog is not modal, so this returns at once and the panel stays usable. raise() brings
    // a dialog that was already open to the front.
    theApp.m_CounterSetDlg->show();
    theApp.m_CounterSetDlg->raise();
}
// ==== end of profile, counter dialog =============================================
