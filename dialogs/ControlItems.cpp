/*
 * Holds the tables of the control panel's items and sections, and works out how an item is shown.
 * An item's position in g_ControlItems is the index that the rules take, and its Section is a
 * position in g_ControlSections. The rules keep no state: the caller fills an ITEMSTATEINPUT, and
 * the answers of IsItemEnabled and IsItemOn are the kind of flags that ItemTextColor and
 * ItemIconCell take.
 */
#include "dialogs/ControlItems.h"

#include "camera/CameraKind.h"
#include "camera/CameraContext.h"
#include "dialogs/ControlDlg.h"

// The order must agree with the ITEM_ constants: id 3023 stands at 8 as ITEM_MONITOR, id 3028 at
// 15 as ITEM_LENGTH. An entry put in the middle shifts every later index, the icon columns with
// it.
const CONTROLITEMDEF g_ControlItems[27] = {
    {3014, 0, 0, u"動画表示モード", u"Live mode"},
    {3015, 0, 1, u"静止画表示モード", u"Still mode"},
    {3016, 0, 2, u"トリガーモード", u"Trigger mode"},
    {3017, 2, 0, u"表示倍率　...", u"Zoom ..."},
    {3019, 2, 1, u"ファイル保存", u"Save file"},
    {3020, 3, 0, u"ソフト設定", u"Software settings"},
    {3021, 3, 1, u"カメラ設定", u"Camera settings"},
    {3022, 3, 2, u"フィルター設定", u"Filter settings"},
    {3023, 3, 3, u"モニター設定", u"Monitor settings"},
    {3024, 4, 0, u"二値化", u"Binarize"},
    {3025, 4, 1, u"オートアイリス", u"Auto iris"},
    {3026, 4, 2, u"フォーカス値表示", u"Focus value"},
    {1087, 4, 3, u"マルチフォーカス", u"Multi focus"},
    {1088, 4, 4, u"プロファイル", u"Profile"},
    {1089, 4, 5, u"録画", u"REC"},
    {3028, 5, 0, u"距離", u"Distance"},
    {3029, 5, 1, u"面積", u"Area"},
    {3030, 5, 2, u"角度", u"Angle"},
    {3031, 5, 3, u"描画", u"Draw"},
    {3032, 5, 4, u"描画設定", u"Drawing settings"},
    {3240, 5, 5, u"校正値設定", u"Calibration"},
    {3033, 5, 6, u"削除", u"Delete"},
    {3034, 5, 7, u"保存", u"Save"},
    {3035, 6, 0, u"手動カウント開始", u"Start manual count"},
    {3036, 6, 1, u"自動カウント", u"Auto count"},
    {3037, 6, 2, u"削除", u"Delete"},
    {3038, 6, 3, u"保存", u"Save"},
};

const CONTROLSECTIONDEF g_ControlSections[7] = {
    {3000, 3001, 0, u"モード選択", u"Mode"},
    {3039, 3040, 0, u"ナビゲーター", u"Navigator"},
    {3002, 3003, 0, u"操作", u"Operation"},
    {3004, 3005, 0, u"設定", u"Settings"},
    {3006, 3007, 0, u"特殊処理", u"Special"},
    {3008, 3009, 3010, u"測長", u"Measure"},
    {3011, 3012, 3013, u"カウンター", u"Counter"},
};

int32_t IsItemEnabled(int32_t index, const CONTROLITEM& item, const ITEMSTATEINPUT& state)
{
    if (index == ITEM_TRIGGER && !CamKind::HasTriggerMode(state.Kind))
        return 0;
    // Kinds 120 to 128 inclusive pass; the item's own flags still decide for them below.
    if (index == ITEM_MONITOR && (state.Kind < 120 || state.Kind > 128))
        return 0;
    return state.CaptureMode == CAPTURE_LIVE ? item.EnabledLive : item.EnabledNotLive;
}

namespace {

// True only while an object is being placed; an ActiveKind of -1 fails since low is never below 0
// here.
int32_t PlacingKindIn(const ITEMSTATEINPUT& s, int32_t low, int32_t high)
{
    return s.MeasureState == 1 && s.ActiveKind >= low && s.ActiveKind <= high;
}

}  // namespace

int32_t IsItemOn(int32_t index, const ITEMSTATEINPUT& s)
{
    switch (index) {
    case ITEM_LIVE:
        return s.CaptureMode == CAPTURE_LIVE;
    case ITEM_STILL:
        return s.CaptureMode == CAPTURE_STOPPED || s.CaptureMode == CAPTURE_STILL;
    case ITEM_TRIGGER:
        return s.CaptureMode == CAPTURE_TRIGGER;
    case ITEM_BINARY:
        return s.BinaryFlg != 0;
    case ITEM_AUTOIRIS:
        return s.AutoIris >= 1;
    case ITEM_PROFILE:
        return s.ProfileState == 1;
    case ITEM_RECORD:
        return s.Recording != 0;
    case ITEM_LENGTH:
        // The four ranges join without overlap, so a kind from 0 to 13 lights exactly one tool
        // item: kind 6 lights the area item alone.
        return PlacingKindIn(s, 0, 4);
    case ITEM_AREA:
        return PlacingKindIn(s, 5, 8);
    case ITEM_ANGLE:
        return PlacingKindIn(s, 9, 10);
    case ITEM_DRAW:
        return PlacingKindIn(s, 11, 13);
    default:
        return 0;
    }
}

// The order of the tests is the priority: an unusable item stays grey even when on, and an item
// that is on stays red under the mouse.
COLORREF ItemTextColor(int32_t usable, int32_t hovered, int32_t on)
{
    if (!usable)
        return ITEM_COLOR_GREY;
    if (on)
        return ITEM_COLOR_ON;
    return hovered ? ITEM_COLOR_HOVER : ITEM_COLOR_PLAIN;
}

ICONCELL ItemIconCell(int32_t index, int32_t on, const int32_t tools[4])
{
    // First column of each tool's icons. With the area tool's choice at 2 the column is 6 + 2 = 8,
    // in row 3 when on and row 2 when off. Other items use their index as column in rows 0 and 1.
    static const int32_t toolBase[4] = {0, 6, 12, 16};
    if (index >= ITEM_LENGTH && index <= ITEM_DRAW) {
        const int32_t k = index - ITEM_LENGTH;
        return {toolBase[k] + tools[k], on ? 3 : 2};
    }
    return {index, on ? 1 : 0};
}

uint32_t ItemHintId(int32_t index)
{
    const int32_t id = g_ControlItems[index].Id;
    return id == 3023 || id == 1089 ? 0 : uint32_t(id);
}
