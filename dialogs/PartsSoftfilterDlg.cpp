/*
 * Runs the rows of the software filter panel, using the row number as the common key for ranges,
 * labels, control ids and the camera's setting fields. The camera context holds the values;
 * SetUpRows copies them into the controls and OnEditChange carries an edited value back. An edit
 * is stored, shown on the slider and published with the frame settings, and for the first four
 * rows it may also go to a converter box. A panel built without colour skips hue and saturation
 * but keeps the row numbers, so the ids of the other rows do not move.
 */
#include "dialogs/PartsSoftfilterDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelRow.h"
#include "drivers/usb2/ZCMSdkLib.h"

#include <QGroupBox>

namespace {

constexpr int kFirstSlider = 14013;  // each row three ids on
constexpr int kSoftfilterGroupId = 14063;
constexpr int kFirstLabel = 14064;
constexpr int kSoftfilterRowStep = 17;
constexpr int32_t kSoftfilterConverterKind = 129;
constexpr int32_t kBoreConverterKind = 130;
constexpr int32_t kSoftfilterColourType = 2;
constexpr int32_t kNeutralGamma = 100;

// Min, Max and Tick of each row, in the order of the ROW enum. kLabels, kLabelIds and the array in
// ValueOf follow the same order, so a new row has to be added to all of them.
constexpr CPartsSoftfilterDlg::ROWRANGE kRanges[CPartsSoftfilterDlg::ROW_COUNT] = {
    {-255, 255, 25}, {-127, 127, 12}, {-360, 360, 36}, {-255, 255, 25}, {0, 30, 3}, {1, 200, 20}};
constexpr CPartsSoftfilterDlg::ROWRANGE kConverterPicture = {0, 255, 25};

constexpr const char* kLabels[CPartsSoftfilterDlg::ROW_COUNT][2] = {
    {"明度", "Brightness"}, {"コントラスト", "Contrast"}, {"色相", "Hue"},
    {"彩度", "Saturation"}, {"シャープネス", "Sharpness"}, {"ガンマ", "Gamma"}};
// The monochrome template's label ids (its hue and saturation labels are absent).
constexpr int kLabelIds[CPartsSoftfilterDlg::ROW_COUNT] = {14064, 14065, -1, -1, 14068, 14069};

// Returns a reference into the camera context, so callers can both read the setting and pass it on
// to be changed.
int32_t& ValueOf(CCameraContext& camera, int row)
{
    int32_t* values[CPartsSoftfilterDlg::ROW_COUNT] = {&camera.m_Brightness, &camera.m_Contrast,
                                                       &camera.m_Hue,        &camera.m_Saturation,
                                                       &camera.m_Sharpness,  &camera.m_Gamma};
    return *values[row];
}

int SoftfilterSliderOf(int row)
{
    return kFirstSlider + 3 * row;
}

}  // namespace

CPartsSoftfilterDlg::CPartsSoftfilterDlg(int32_t templateId, QSize templateSize, bool colour, QWidget* parent)
    : CPartsBaseDlg(templateId, templateSize, parent), m_Colour(colour)
{
}

CPartsSoftfilterDlg::ROWRANGE CPartsSoftfilterDlg::RangeOf(int row, int32_t kind)
{
    // Relies on the enum order: brightness, contrast, hue and saturation come first, so one
    // comparison covers the four rows that the box handles. Sharpness and gamma keep their usual
    // ranges.
    if (kind == kSoftfilterConverterKind && row <= ROW_SATURATION)
        return kConverterPicture;
    return kRanges[row];
}

bool CPartsSoftfilterDlg::HasRow(int row) const
{
    return m_Colour || (row != ROW_HUE && row != ROW_SATURATION);
}

void CPartsSoftfilterDlg::OnInitDialog()
{
    int shown = 0;
    for (int row = 0; row < ROW_COUNT; ++row)
        shown += HasRow(row) ? 1 : 0;
    auto* group = new QGroupBox(LangText("ソフトウェアフィルター", "Software filter"), this);
    if (!m_Colour)
        group->setObjectName(QString::number(kSoftfilterGroupId));
    // The group grows with the rows present: four rows give 14 + 17 * 4 = 82, six give 14 + 17 * 6
    // = 116.
    PlaceControl(group, 4, 2, 194, 14 + kSoftfilterRowStep * shown);
    int y = 13;
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (!HasRow(row))
            continue;
        AddPanelRow(this, LangText(kLabels[row][0], kLabels[row][1]), m_Colour ? -1 : kLabelIds[row], SoftfilterSliderOf(row),
                    y);
        y += kSoftfilterRowStep;
    }
    SetUpRows();
    m_Initialized = 1;
}

int CPartsSoftfilterDlg::RefreshControls()
{
    SetUpRows();
    return 1;
}

void CPartsSoftfilterDlg::SetUpRows()
{
    CCameraContext& camera = Camera();
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (!HasRow(row))
            continue;
        const ROWRANGE range = RangeOf(row, camera.m_Kind);
        const int slider = SoftfilterSliderOf(row);
        SetupSliderRow(slider, slider + 1, slider + 2, range.Min, range.Max, ValueOf(camera, row), range.Tick);
    }
    // Hue and saturation stay visible but disabled when the camera's colour type is not 2. The
    // return also protects the loop below, since a panel without these rows has no such controls
    // to look up.
    if (!m_Colour || camera.m_Color == kSoftfilterColourType)
        return;
    // Covers slider, edit and spin of both rows in one run of ids, 14019 to 14024.
    for (int id = SoftfilterSliderOf(ROW_HUE); id <= SoftfilterSliderOf(ROW_SATURATION) + 2; ++id)
        Control<QWidget>(id)->setEnabled(false);
}

void CPartsSoftfilterDlg::OnEditChange(int editId)
{
    // Turns an edit id back into its row: 14020 gives (14020 - 1 - 14013) / 3 = 2, hue. Division
    // rounds toward zero, so the slider id 14013 also gives row 0; the comparison with the row's
    // exact edit id rejects it and other ids that are not edits.
    const int row = (editId - 1 - kFirstSlider) / 3;
    if (row < 0 || row >= ROW_COUNT || editId != SoftfilterSliderOf(row) + 1)
        return;
    const int32_t value = RowValue(editId);
    CCameraContext& camera = Camera();
    // The store comes before the publish, which would otherwise go out with the previous value.
    StoreSharedSetting(ValueOf(camera, row), value);
    SetSliderPos(SoftfilterSliderOf(row), value);
    camera.PublishFrameSettings();
    if (row <= ROW_SATURATION)
        SendToConverter(row, value);
}

void CPartsSoftfilterDlg::SendToConverter(int row, int32_t value)
{
    CCameraContext& camera = Camera();
    if ((camera.m_Kind != kSoftfilterConverterKind && camera.m_Kind != kBoreConverterKind) || !camera.m_pUsb2)
        return;
    CZCMSdkLib& box = *camera.m_pUsb2;
    // Negative values wrap into a byte: -1 is sent as 255 and -127 as 129. On kind 129 the range
    // is already 0 to 255, so the mask changes nothing there.
    const int32_t low = value & 0xFF;
    switch (row) {
    case ROW_BRIGHTNESS:
        box.SetBrightness(low);
        break;
    case ROW_CONTRAST:
        box.SetContrast(low);
        break;
    case ROW_HUE:
        box.SetHue(low);
        break;
    case ROW_SATURATION:
        box.SetSaturation(low);
        break;
    default:
        break;
    }
}

void CPartsSoftfilterDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    // Resets all six settings, including hue and saturation on a panel that does not show them,
    // and publishes once after the last. Gamma's neutral value is 100, the others' is 0.
    for (int row = 0; row < ROW_COUNT; ++row)
        StoreSharedSetting(ValueOf(camera, row), row == ROW_GAMMA ? kNeutralGamma : 0);
    camera.PublishFrameSettings();
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (!HasRow(row))
            continue;
        SetSliderPos(SoftfilterSliderOf(row), ValueOf(camera, row));
        WriteEditInt(SoftfilterSliderOf(row) + 1, ValueOf(camera, row));
    }
}
