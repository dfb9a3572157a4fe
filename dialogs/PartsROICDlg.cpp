/*
 * Collects an exposure and five list choices and sends them as one record when Apply is clicked;
 * changing a control sends nothing by itself. OnInitDialog stacks the rows with AddListRow,
 * Choices reads them back as numbers, and OnApply packs the record and hands it to the ROIC
 * controller.
 */
#include "dialogs/PartsROICDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DropList.h"
#include "drivers/j5/Roic64Sdk.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int32_t IDD_PARTS_ROIC = 10032;
constexpr int kStabilityId = 11036;
constexpr int kResponseId = 11037;
constexpr int kGainId = 11038;
constexpr int kSensitivityId = 11039;
constexpr int kSkimmingId = 11040;
constexpr int kResetId = 11041;
constexpr int kResetLabelId = 11042;
constexpr int kExposureId = 11043;
constexpr int kROICApplyId = 11035;
constexpr uint32_t IDS_STABILITY_FIRST = 16011;
constexpr uint32_t IDS_RESPONSE_FIRST = 16015;
constexpr int kRowStep = 15;
constexpr int kListX = 90;

QStringList FourLevels(uint32_t firstId)
{
    QStringList levels;
    // The four texts must have consecutive ids: 16011 to 16014 for stability and 16015 to 16018
    // for response, so neither block can grow without running into other ids.
    for (uint32_t id = firstId; id < firstId + 4; ++id)
        levels << theApp.LoadText(id);
    return levels;
}

}  // namespace

CPartsROICDlg::CPartsROICDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_ROIC, QSize(197, 132), parent) {}

int CPartsROICDlg::IsAvailable()
{
    return Camera().m_Kind == CAMKIND_QK75REDE_ROIC ? 1 : 0;
}

QComboBox* CPartsROICDlg::AddListRow(int id, const QString& caption, const QStringList& entries, int y)
{
    // The caption is created before the list and is the only label made here; OnInitDialog relies
    // on this to find the caption of the reset row.
    PlaceControl(MakeLabel(this, caption), 12, y + 2, 76, 8);
    QComboBox* list = MakeDropList(this, id, entries);
    list->setCurrentIndex(0);
    PlaceControl(list, kListX, y, 80, 12);
    return list;
}

void CPartsROICDlg::OnInitDialog()
{
    PlaceControl(new QGroupBox(QStringLiteral("ROIC settings"), this), 5, 2, 187, 127);
    int y = 14;
    PlaceControl(MakeLabel(this, LangText("露光時間", "Exposure")), 12, y + 2, 76, 8);
    m_Exposure = new QLineEdit(this);
    m_Exposure->setObjectName(QString::number(kExposureId));
    PlaceControl(m_Exposure, kListX, y, 30, 12);
    // The zeros are part of the label, so the box holds hundreds of microseconds: 5 reads as 500.
    PlaceControl(MakeLabel(this, QStringLiteral("00 [\u03BCs]")), kListX + 32, y + 2, 40, 8);
    SetEditInt(m_Exposure, kRoicExposureMin);
    // Each call advances y inside its last argument, so the list rows land at 29, 44, 59, 74, 89
    // and 104. Moving a call moves its row.
    m_Gain = AddListRow(kGainId, LangText("読み出しゲイン", "Read-out gain"), {"x1", "x4"}, y += kRowStep);
    m_Sensitivity = AddListRow(kSensitivityId, LangText("センサー感度モード", "Sensitivity mode"),
                               {"High Gain", "Low Gain"}, y += kRowStep);
    m_Skimming = AddListRow(kSkimmingId, LangText("スキミング補正", "Skimming correction"), {"OFF", "ON"},
                            y += kRowStep);
    m_Stability = AddListRow(kStabilityId, LangText("読み出し安定性", "Read-out stability"),
                             FourLevels(IDS_STABILITY_FIRST), y += kRowStep);
    m_Response = AddListRow(kResponseId, LangText("画素応答", "Pixel response"), FourLevels(IDS_RESPONSE_FIRST),
                            y += kRowStep);
    QComboBox* reset = AddListRow(kResetId, LangText("センサーをリセット", "Reset sensor"),
                                  {"Default", "Soft Reset"}, y += kRowStep);
    reset->hide();
    // Takes the newest label, which is the reset caption just made by AddListRow. A label added
    // between that call and this line would be renamed and hidden instead.
    QLabel* resetLabel = findChildren<QLabel*>().last();
    resetLabel->setObjectName(QString::number(kResetLabelId));
    resetLabel->hide();
    QPushButton* apply = MakePushButton(this, kROICApplyId, LangText("適用", "Apply"));
    PlaceControl(apply, 137, 111, 50, 14);
    connect(apply, &QPushButton::clicked, this, &CPartsROICDlg::OnApply);
    m_Initialized = 1;
}

ROICCHOICES CPartsROICDlg::Choices() const
{
    // Choices are list positions, so the order of the entries carries meaning: gain 1 is x4,
    // sensitivity 0 is High Gain, skimming 1 is ON. Reordering a list changes what is sent.
    ROICCHOICES choices;
    choices.Exposure = EditInt(m_Exposure);
    choices.Skimming = m_Skimming->currentIndex();
    choices.Sensitivity = m_Sensitivity->currentIndex();
    choices.Gain = m_Gain->currentIndex();
    choices.Stability = m_Stability->currentIndex();
    choices.Response = m_Response->currentIndex();
    return choices;
}

void CPartsROICDlg::OnApply()
{
    const ROICCHOICES choices = Choices();
    const std::array<uint8_t, kRoicRecordBytes> record = MakeRoicRecord(choices);
    // Without a controller nothing is posted, yet the exposure box is still corrected below. The
    // record is a local array, so its pointer is valid only until OnApply returns.
    if (CRoic64Sdk* roic = Camera().m_pRoic.get())
        roic->PostRegisterWrite(record.data());
    const int32_t sent = ClampRoicExposure(choices.Exposure);
    // The box is rewritten only when clamping changed the number, so an exposure within range
    // stays as typed.
    if (sent != choices.Exposure)
        SetEditInt(m_Exposure, sent);
}
