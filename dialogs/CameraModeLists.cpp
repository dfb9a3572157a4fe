/*
 * Builds the lines that the camera-mode dialog and its popup offer, choosing them by camera kind
 * and by which of the two is asking. The kind sets at the top hold those rules as data, and
 * DeviceLines and ColorTypes consult them. A colour's row is not its type, since ColorTypes can
 * leave types out; a chosen line is therefore turned back into a type by its text, through
 * ColorTypeOfText. FillComboBox puts such lines into a box without setting off the box's handlers.
 */
#include "dialogs/CameraModeLists.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DropList.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/BlockDeviceList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QSignalBlocker>
#include <algorithm>

namespace {

constexpr uint32_t IDS_COLOR_8BIT = 3097;
constexpr int32_t kMaxDevices = 10;

constexpr KindSet kDialogListUntilAbsent = "2, 25, 49-74";
constexpr KindSet kDialogListPresent = "3-24, 26-31, 33-48, 75-130, 140, 141";
constexpr KindSet kPopupListPresent = "3-24, 26-31, 36-48, 75-130";
constexpr KindSet kDiskKinds = "131-139";
constexpr KindSet kPopupNoColorLineKinds = "2-31, 66";

QString DeviceLine(int32_t n)
{
    return QStringLiteral("Device %1").arg(n + 1);
}

// With devices 0 and 2 present out of three, stopping at the first absent one gives "Device 1"
// alone; otherwise the result is "Device 1" and "Device 3".
QStringList NumberedDevices(CCameraContext& camera, bool stopAtAbsent)
{
    QStringList lines;
    const int32_t count = std::min(camera.EnumerateDevices(), kMaxDevices);
    for (int32_t n = 0; n < count; ++n) {
        if (camera.IsDevicePresent(n))
            lines << DeviceLine(n);
        else if (stopAtAbsent)
            break;
    }
    return lines;
}

QStringList VideoDeviceNames(CCameraContext& camera)
{
    QStringList lines;
    const int32_t count = std::min(camera.EnumerateDevices(), kMaxDevices);
    for (int32_t n = 0; n < count; ++n)
        lines << QString::fromUtf16(camera.m_DeviceNames[n]);
    return lines;
}

QStringList DiskNames()
{
    QStringList lines;
    for (const BLOCKDEVICE& disk : GetBlockDeviceLister().ListUnusedUsbDisks())
        lines << QString::fromStdString(disk.name);
    return lines;
}

}  // namespace

QStringList DeviceLines(CCameraContext& camera, PRESETRULES rules)
{
    const int32_t kind = camera.m_Type;
    // Video devices and disks are answered first, by name and alike for the dialog and the popup;
    // the numbered lists below depend on the rules.
    if (kind == CAMKIND_DIRECTSHOW)
        return VideoDeviceNames(camera);
    if (kDiskKinds.Has(kind))
        return DiskNames();
    if (rules == PRESETRULES::Popup)
        return kPopupListPresent.Has(kind) ? NumberedDevices(camera, false) : QStringList();
    if (kDialogListUntilAbsent.Has(kind))
        return NumberedDevices(camera, true);
    return kDialogListPresent.Has(kind) ? NumberedDevices(camera, false) : QStringList();
}

std::vector<int32_t> ColorTypes(CCameraContext& camera, PRESETRULES rules)
{
    std::vector<int32_t> types;
    // No colour types for a video device: the colour list stays empty and the dialog keeps the
    // camera's colour as it is.
    if (camera.m_Type == CAMKIND_DIRECTSHOW)
        return types;
    // Null for kinds outside the J5 family, which get types 0 and 1 without a query.
    CRadUvaU3J5Base* j5 = camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
    if (!j5 || j5->CheckColorModeA(0))
        types.push_back(0);
    if (!j5 || j5->CheckColorModeB(1))
        types.push_back(1);
    // The dialog and the popup decide by different kind sets, so one camera may have the colour
    // line in one and not in the other.
    const bool noColor = rules == PRESETRULES::Dialog ? CamKind::IsInGaAsKind(camera.m_Type) != 0
                                                      : kPopupNoColorLineKinds.Has(camera.m_Type);
    if (!noColor)
        types.push_back(2);
    return types;
}

QString ColorLineText(int32_t type)
{
    // Relies on the three strings having consecutive ids: type 2 loads 3099.
    return theApp.LoadText(IDS_COLOR_8BIT + uint32_t(type));
}

// Compares with the texts of the language in effect now, so the line must have been made in that
// same language.
int32_t ColorTypeOfText(const QString& text)
{
    for (int32_t type = 0; type < 3; ++type) {
        if (text == ColorLineText(type))
            return type;
    }
    return 0;
}

QStringList SizeLines(const SIZEPRESETS& table, bool withFormats)
{
    QStringList lines;
    for (int32_t i = 0; i < table.Count; ++i)
        lines << QString::fromStdU16String(SizeLineText(table.Presets[i], withFormats ? table.Formats[i].Name : nullptr));
    return lines;
}

QStringList SubsampleTexts(CCameraContext& camera, PRESETRULES rules)
{
    QStringList lines;
    for (const SUBSAMPLELINE& line : SubsampleLines(camera, rules))
        lines << QString::fromLatin1(line.Text);
    return lines;
}

QComboBox* MakeComboBox(QWidget* parent, int id)
{
    QComboBox* box = MakeDropList(parent, id, {});
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

void FillComboBox(QComboBox* box, const QStringList& lines, int select)
{
    // Clearing and adding items change the current row, which would otherwise notify listeners
    // halfway through.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(lines);
    // A selection outside the lines, such as 5 for five lines, shows no row.
    box->setCurrentIndex(select >= 0 && select < lines.size() ? select : -1);
}

CCameraContext* LinkedCameraOf(int32_t index)
{
    if (!theApp.m_TwoCameraMode || !theApp.m_LinkFlags[LINK_CAMSET])
        return nullptr;
    // Adding 1 and keeping the lowest bit swaps the two cameras: 0 gives 1, 1 gives 0.
    return &theApp.m_Camera[(index + 1) & 1];
}

bool DroppedListHoldsCursor(const QComboBox* box)
{
    const QWidget* list = box->view() ? box->view()->window() : nullptr;
    // The list counts only when it has a window of its own. If the view still belonged to the
    // box's window, the pointer anywhere on that window would count as on the list.
    return list && list != box->window() && list->isVisible() && list->frameGeometry().contains(QCursor::pos());
}
