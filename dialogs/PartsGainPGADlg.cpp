/*
 * Fills two lists with the gain labels the camera's driver offers and keeps camera, lists and
 * camera record in step. Set-up walks the driver's index range once and stores each gain index as
 * its entry's data, and later steps rely on that data rather than on list positions. A choice goes
 * from OnEntryChosen through SendIndex to the driver and the record, while SetDefault sends the
 * two default indexes the same way and then selects them.
 */
#include "dialogs/PartsGainPGADlg.h"

#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DropList.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr int32_t IDD_PARTS_PGA = 10023;
constexpr int kListIds[2] = {14085, 14093};
constexpr size_t kLabelLength = 64;

}  // namespace

CPartsGainPGADlg::CPartsGainPGADlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_PGA, QSize(197, 22), parent) {}

int CPartsGainPGADlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = J5Object(Camera());
    return j5 && j5->IsPgaGainAvailable() ? 1 : 0;
}

void CPartsGainPGADlg::OnInitDialog()
{
    const char* names[2] = {"LG", "HG"};
    for (int i = 0; i < 2; ++i) {
        PlaceControl(MakeLabel(this, QString::fromLatin1(names[i])), 5 + 96 * i, 7, 14, 8);
        m_Lists[i] = MakeDropList(this, kListIds[i], {});
        PlaceControl(m_Lists[i], 20 + 96 * i, 4, 74, 14);
        // QComboBox::activated comes from the user's choice and not from setCurrentIndex, so
        // selecting an entry in code sends nothing back to the camera.
        connect(m_Lists[i], &QComboBox::activated, this, [this, i](int position) { OnEntryChosen(i == 1, position); });
    }
    if (CRadUvaU3J5Base* j5 = J5Object(Camera())) {
        // The 64-bit counter lets the loop end even if the maximum is the largest 32-bit value.
        const int64_t min = j5->GetPgaGainMin(), max = j5->GetPgaGainMax();
        for (int64_t index = min; index <= max; ++index) {
            char16_t label[kLabelLength] = {};
            if (!j5->GetPgaGainLabel(int32_t(index), label))
                continue;
            // QString::fromUtf16 without a length reads up to a zero, so the last element is
            // forced to be one.
            label[kLabelLength - 1] = 0;
            const QString text = QStringLiteral("PGA_GAIN %1").arg(QString::fromUtf16(label));
            for (QComboBox* list : m_Lists)
                list->addItem(text, int(index));
        }
        int32_t current[2] = {0, 0};
        const bool read[2] = {j5->GetPgaGain(&current[0]) != 0, j5->GetPgaGainEx(&current[1]) != 0};
        for (int i = 0; i < 2; ++i) {
            if (read[i])
                SelectIndex(m_Lists[i], current[i]);
            else
                m_Lists[i]->setCurrentIndex(m_Lists[i]->count() ? 0 : -1);
        }
    }
    m_Initialized = 1;
}

void CPartsGainPGADlg::SelectIndex(QComboBox* list, int32_t index)
{
    list->setCurrentIndex(list->findData(index));
}

void CPartsGainPGADlg::SendIndex(bool second, int32_t index)
{
    CCameraContext& camera = Camera();
    CRadUvaU3J5Base* j5 = J5Object(camera);
    if (!j5)
        return;
    if (second)
        j5->SetPgaGainEx(index);
    else
        j5->SetPgaGain(index);
    StoreSharedSetting(camera.m_PgaGain[second ? 1 : 0], index);
}

void CPartsGainPGADlg::OnEntryChosen(bool second, int position)
{
    CRadUvaU3J5Base* j5 = J5Object(Camera());
    QComboBox* list = m_Lists[second ? 1 : 0];
    if (!j5 || position < 0 || position >= list->count())
        return;
    // An index without a label has no entry, so positions can lag behind indexes: with indexes 0
    // to 2 and no label for 1, position 1 holds index 2.
    const int32_t index = list->itemData(position).toInt();
    if (index < j5->GetPgaGainMin() || index > j5->GetPgaGainMax())
        return;
    SendIndex(second, index);
}

void CPartsGainPGADlg::SetDefault()
{
    CRadUvaU3J5Base* j5 = J5Object(Camera());
    if (!j5)
        return;
    const int32_t defaults[2] = {j5->GetPgaGainDefault(), j5->GetPgaGainExDefault()};
    for (int i = 0; i < 2; ++i) {
        SendIndex(i == 1, defaults[i]);
        SelectIndex(m_Lists[i], defaults[i]);
    }
}
