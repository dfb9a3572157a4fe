/*
 * Lets the user edit the save options held in theApp.m_Save through a popup. The constructor
 * builds the controls, then fills them from those options and starts the close timer. While the
 * popup is open the click handlers only enable or grey out dependent controls; the options stay as
 * they were. Closing goes through done(), which copies the controls back once, whatever the result
 * code.
 */
#include "dialogs/SaveSetDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kFormatIds[6] = {2208, 2209, 2210, 2211, 2219, 2218};
// The order matters: a button's position plus one is the number stored in FileType and read from
// FilterIndex, so Tiff is 3. This array and kFormatIds must stay in step.
constexpr const char* kFormatNames[6] = {"Bmp", "Jpg", "Tiff", "Png", "Csv", "Raw"};
constexpr int kBaseLength = 259;

QRadioButton* MakeSaveRadio(QWidget* parent, int id, const QString& text)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::number(id));
    return radio;
}

}  // namespace

CSaveSetDlg::CSaveSetDlg(QWidget* parent) : CPopupDlg(107, POPUP_GRACE_PICKER, true, parent)
{
    // The controls must exist before OnInitDialog, which dereferences them.
    SetEnterCloses(true);
    CreateControls();
    adjustSize();
    OnInitDialog();
}

void CSaveSetDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_Auto = MakeCheckBox(this, 2200, LangText("保存する際ファイル名を自動で付ける", "Name files automatically when saving"));
    m_AutoMode[0] = MakeSaveRadio(this, 2201, LangText("時間でファイル名を付ける", "Name files by the time"));
    m_AutoMode[1] = MakeSaveRadio(this, 2202, LangText("連番でファイル名を付ける", "Name files by a counter"));
    m_Base = new QLineEdit(this);
    m_Base->setObjectName("2203");
    m_Base->setMaxLength(kBaseLength);
    // All the radio buttons share this dialog as parent, and Qt would make them one exclusive set.
    // A button group for each set lets a naming mode, a measurement mode and a format be checked
    // side by side.
    auto* autoGroup = new QButtonGroup(this);
    layout->addWidget(m_Auto);
    for (QRadioButton* radio : m_AutoMode) {
        autoGroup->addButton(radio);
        layout->addWidget(radio);
    }
    layout->addWidget(m_Base);

    m_Measure = MakeCheckBox(this, 2204, LangText("測長データも同時に保存する", "Save the measurement data as well"));
    m_MeasureMode[0] =
        MakeSaveRadio(this, 2205, LangText("元画像に測長画像を合成する (再計測不可)", "Draw the measurements into the image (no re-measuring)"));
    m_MeasureMode[1] = MakeSaveRadio(this, 2206,
                                 LangText("測長データを画像ファイルに埋め込む (再計測可）", "Embed the measurement data in the image file (re-measurable)"));
    m_MeasureMode[2] = MakeSaveRadio(this, 2207,
                                 LangText("画像と測長データを別ファイルに保存する (再計測可)", "Save the image and the measurement data as separate files (re-measurable)"));
    auto* measureGroup = new QButtonGroup(this);
    layout->addWidget(m_Measure);
    for (QRadioButton* radio : m_MeasureMode) {
        measureGroup->addButton(radio);
        layout->addWidget(radio);
    }
    m_SaveArea = MakeCheckBox(this, 2212, LangText("表示エリアをそのまま保存する", "Save the shown area as it is"));
    layout->addWidget(m_SaveArea);

    layout->addWidget(MakeLabel(this, LangText("保存形式", "Save format")));
    auto* formats = new QHBoxLayout;
    auto* formatGroup = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_Format[i] = MakeSaveRadio(this, kFormatIds[i], QString::fromLatin1(kFormatNames[i]));
        formatGroup->addButton(m_Format[i]);
        formats->addWidget(m_Format[i]);
    }
    formats->addStretch(1);
    layout->addLayout(formats);

    // The clicked signal comes from the user and not from setChecked, so OnInitDialog has to set
    // the enabled states itself.
    connect(m_Auto, &QCheckBox::clicked, this, &CSaveSetDlg::OnAutoName);
    connect(m_Measure, &QCheckBox::clicked, this, &CSaveSetDlg::OnSaveMeasure);
    connect(m_SaveArea, &QCheckBox::clicked, this, &CSaveSetDlg::OnSaveArea);
}

void CSaveSetDlg::OnInitDialog()
{
    PlacePopupAtCursor(this);
    const SAVEOPTIONS& save = theApp.m_Save;
    m_Auto->setChecked(save.Auto != 0);
    for (QRadioButton* radio : m_AutoMode)
        radio->setEnabled(save.Auto != 0);
    m_Measure->setChecked(save.Measure != 0);
    EnableMeasureModes(save.Measure != 0);
    m_AutoMode[save.AutoMode == 0 ? 0 : 1]->setChecked(true);
    // Comes after the measurement box is set up, because saving the shown area overrides it: the
    // box and its modes are greyed out but keep their check marks.
    if (save.SaveArea) {
        m_SaveArea->setChecked(true);
        m_Measure->setEnabled(false);
        EnableMeasureModes(false);
    }
    if (save.MeasureMode >= 0 && save.MeasureMode <= 2)
        m_MeasureMode[save.MeasureMode]->setChecked(true);
    // The search ends after kBaseLength characters, so a name without a terminator is not read
    // beyond that.
    const size_t length = std::find(save.Base, save.Base + kBaseLength, u'\0') - save.Base;
    m_Base->setText(QString::fromUtf16(save.Base, qsizetype(length)));
    m_Format[5]->hide();
    // An index outside 1 to 5 leaves the formats unchecked, and WriteBack then keeps the old
    // FileType unless the user picks one.
    if (save.FilterIndex >= 1 && save.FilterIndex <= 5)
        m_Format[save.FilterIndex - 1]->setChecked(true);
    StartCloseTimer();
}

void CSaveSetDlg::EnableMeasureModes(bool on)
{
    for (QRadioButton* radio : m_MeasureMode)
        radio->setEnabled(on);
}

void CSaveSetDlg::OnAutoName()
{
    for (QRadioButton* radio : m_AutoMode)
        radio->setEnabled(m_Auto->isChecked());
}

void CSaveSetDlg::OnSaveMeasure()
{
    EnableMeasureModes(m_Measure->isChecked());
}

void CSaveSetDlg::OnSaveArea()
{
    const bool free = !m_SaveArea->isChecked();
    m_Measure->setEnabled(free);
    EnableMeasureModes(free);
}

void CSaveSetDlg::WriteBack()
{
    SAVEOPTIONS& save = theApp.m_Save;
    save.Auto = m_Auto->isChecked() ? 1 : 0;
    save.Measure = m_Measure->isChecked() ? 1 : 0;
    save.SaveArea = m_SaveArea->isChecked() ? 1 : 0;
    if (m_AutoMode[1]->isChecked())
        save.AutoMode = 1;
    else if (m_AutoMode[0]->isChecked())
        save.AutoMode = 0;
    for (int i = 0; i < 3; ++i) {
        if (m_MeasureMode[i]->isChecked())
            save.MeasureMode = i;
    }
    // Slot 0 takes whichever format is checked, slot 1 only those from Tiff on. Png puts 4 in
    // both; Jpg puts 2 in slot 0 and leaves slot 1 alone.
    for (int i = 0; i < 5; ++i) {
        if (!m_Format[i]->isChecked())
            continue;
        save.FileType[0] = i + 1;
        if (i >= 2)
            save.FileType[1] = i + 1;
    }
    const std::u16string base = m_Base->text().left(kBaseLength).toStdU16String();
    // Clearing the whole array first removes the tail of a longer old name.
    std::fill(std::begin(save.Base), std::end(save.Base), u'\0');
    std::copy(base.begin(), base.end(), save.Base);
}

void CSaveSetDlg::done(int result)
{
    StopCloseTimer();
    // The flag keeps a repeated call from writing the options again.
    if (!m_WrittenBack) {
        m_WrittenBack = true;
        WriteBack();
    }
    CPopupDlg::done(result);
}
