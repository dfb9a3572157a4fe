/*
 * Builds a fixed row of label, number edit and range text, with -1 as the value in the edit and
 * for both limits.
 */
#include "dialogs/PartsFramerateDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"

#include <QLabel>

namespace {

constexpr int32_t IDD_PARTS_FRAMERATE = 10029;
constexpr int kFramerateLabelId = 14086;
constexpr int kFramerateEditId = 14087;
constexpr int kFramerateRangeId = 14088;
constexpr uint32_t IDS_RANGE = 16000;

}  // namespace

CPartsFramerateDlg::CPartsFramerateDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_FRAMERATE, QSize(197, 20), parent)
{
}

void CPartsFramerateDlg::OnInitDialog()
{
    auto* edit = new CNumberEdit(kFramerateEditId, this);
    PlaceControl(MakeLabel(this, LangText("フレームレート", "Frame rate"), kFramerateLabelId), 5, 6, 50, 8);
    PlaceControl(edit, 58, 4, 40, 12);
    const QByteArray range = theApp.LoadText(IDS_RANGE).toUtf8();
    // The loaded text serves as a printf format, so its placeholders must take an integer, a
    // string, an integer and a string in this order.
    PlaceControl(MakeLabel(this, QString::asprintf(range.constData(), -1, "", -1, ""), kFramerateRangeId), 102, 6, 90, 8);
    SetEditInt(edit, -1);
    m_Initialized = 1;
}
