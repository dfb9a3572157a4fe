/*
 * Edits the saving options: folders, automatic names, measurement data, interval saving, and the
 * image and video formats. CreateControls builds and connects the widgets, OnInitDialog fills them
 * from theApp.m_Save and theApp.m_CurDir, and Apply writes them to m_Save. The handlers in between
 * keep paired controls in step, such as the JPEG slider and its edit, and enable the choices that
 * depend on a check box. The folders take another path: OnBrowseFolder stores them at once, and
 * Apply leaves them alone.
 */
#include "dialogs/OptionSetSaveDlg.h"

#include "app/FileUtil.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/OptionSetPage.h"
#include "dialogs/OptionSetRules.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

namespace {

constexpr int32_t kJpegMin = 1;
constexpr int32_t kJpegMax = 100;
// Counted in steps of kMsPerStep, so the timer runs from 0 to 1000 seconds.
constexpr int32_t kTimerSpinMax = 10000;
// Serves as the length of the browse buffer, the capacity told to BrowseForFolder and the limit
// for the finished path, terminator included.
constexpr int32_t kFolderBuffer = 260;

// Takes the array by reference so that its length is still known to TextView, which a plain
// pointer would lose.
template <size_t N>
QString FolderText(const char16_t (&folder)[N])
{
    return QString::fromStdU16String(std::u16string(TextView(folder)));
}

QLineEdit* MakeEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

}  // namespace

COptionSetSaveDlg::COptionSetSaveDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("110"));
    // The controls must exist before OnInitDialog fills them.
    CreateControls();
    OnInitDialog();
}

void COptionSetSaveDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* folders = new QGroupBox(LangText("保存先", "Save folder"), this);
    auto* folderGrid = new QGridLayout(folders);
    const char* cameraNames[2][2] = {{"1カメラ", "Camera 1"}, {"2カメラ", "Camera 2"}};
    for (int32_t c = 0; c < 2; ++c) {
        // Edit and button ids alternate: 1267 and 1268 for the first camera, 1269 and 1270 for the
        // second.
        m_Folder[c] = MakeEdit(folders, 1267 + 2 * c);
        // Read-only because a folder changes only through OnBrowseFolder, which adds the separator
        // and checks the length.
        m_Folder[c]->setReadOnly(true);
        m_Folder[c]->setMinimumWidth(300);
        QPushButton* browse = MakePushButton(folders, 1268 + 2 * c, QStringLiteral("..."));
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        connect(browse, &QPushButton::clicked, this, [this, c] { OnBrowseFolder(c); });
        folderGrid->addWidget(MakeLabel(folders, LangText(cameraNames[c][0], cameraNames[c][1])), c, 0);
        folderGrid->addWidget(m_Folder[c], c, 1);
        folderGrid->addWidget(browse, c, 2);
    }
    layout->addWidget(folders);

    m_AutoName = MakeCheckBox(this, 2200, LangText("保存する際ファイル名を自動で付ける", "Name files automatically when saving"));
    m_NameMode[0] = MakeRadioButton(this, 2201, LangText("時間でファイル名を付ける", "Name by time"));
    m_NameMode[1] = MakeRadioButton(this, 2202, LangText("連番でファイル名を付ける", "Name by counter"));
    m_Base = MakeEdit(this, 2203);
    m_Base->setMaxLength(259);
    // clicked reports the user's clicks but not setChecked, so OnInitDialog has to call OnAutoName
    // itself after loading the box. The same holds for OnSaveMeasure.
    connect(m_AutoName, &QCheckBox::clicked, this, [this] { OnAutoName(); });
    layout->addWidget(m_AutoName);
    layout->addLayout(MakeRow({m_NameMode[0], m_NameMode[1], m_Base}));

    m_SaveMeasure = MakeCheckBox(this, 2204, LangText("測長データも同時に保存する", "Save measurement data as well"));
    connect(m_SaveMeasure, &QCheckBox::clicked, this, [this] { OnSaveMeasure(); });
    layout->addWidget(m_SaveMeasure);
    const char* modes[3][2] = {{"画像に測長データを表示する", "Draw the data into the image"},
                               {"画像ファイルに埋め込む", "Embed the data in the image file"},
                               {"画像と測長ファイルを別々に保存する", "Save image and data files separately"}};
    auto* modeColumn = new QVBoxLayout;
    modeColumn->setContentsMargins(20, 0, 0, 0);
    for (int32_t m = 0; m < 3; ++m) {
        m_MeasureMode[m] = MakeRadioButton(this, 2205 + m, LangText(modes[m][0], modes[m][1]));
        modeColumn->addWidget(m_MeasureMode[m]);
    }
    layout->addLayout(modeColumn);
    // The two radio groups exclude only within themselves.
    for (QRadioButton* radio : m_NameMode)
        radio->setAutoExclusive(false);
    // All five buttons share this page as parent, and Qt's automatic exclusion would treat them as
    // one group, letting a name mode clear the measurement mode.
    for (QRadioButton* radio : m_MeasureMode)
        radio->setAutoExclusive(false);
    // Replaces the automatic exclusion within one group. A click on a button that is already
    // checked would switch it off, so the handler checks the clicked button again as well as
    // clearing the others. The lambdas keep a pointer to the member array, not a copy, so the
    // array must live as long as the buttons.
    auto exclusive = [](QRadioButton* const* radios, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            connect(radios[i], &QRadioButton::clicked, radios[i], [radios, count, i] {
                for (int32_t k = 0; k < count; ++k)
                    radios[k]->setChecked(k == i);
            });
    };
    exclusive(m_NameMode, 2);
    exclusive(m_MeasureMode, 3);

    m_Interval = MakeCheckBox(this, 2212, LangText("自動保存", "Interval saving"));
    m_TimerEdit = MakeEdit(this, 4511);
    m_TimerSpin = new CSpinButtonCtrl(2213, this);
    m_ReDraw = MakeCheckBox(this, 2214, LangText("保存時にサムネイル更新を行う", "Update the thumbnails when saving"));
    connect(m_TimerEdit, &QLineEdit::textChanged, this, [this] { OnTimerEditChange(); });
    ConnectSpinArrows(m_TimerSpin, this, [this] { OnVScroll(); });
    auto* intervalRow = MakeSpinRow(this, LangText("タイマー", "Timer"), m_TimerEdit, m_TimerSpin,
                                    LangText("秒", "s"));
    // Puts the check box ahead of the label MakeSpinRow has already added; the spacing then goes
    // in at index 1, between the two.
    intervalRow->insertWidget(0, m_Interval);
    intervalRow->insertSpacing(1, 12);
    layout->addLayout(intervalRow);
    layout->addWidget(m_ReDraw);

    auto* image = new QGroupBox(LangText("画像保存形式", "Image file format"), this);
    auto* imageGrid = new QGridLayout(image);
    m_Format = MakeDropList(image, 2217, {"BMP", "JPEG", "TIFF", "PNG", "CSV"});
    m_JpegSlider = new CTrackBar(2215, image);
    m_JpegSlider->setMinimumWidth(150);
    m_JpegEdit = new CNumberEdit(2216, image);
    m_JpegEdit->setFixedWidth(m_JpegEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // Slider and edit mirror each other; each handler blocks the other control's signals so that a
    // change does not bounce back.
    connect(m_JpegSlider, &QSlider::valueChanged, this, [this] { OnHScroll(); });
    connect(m_JpegEdit, &QLineEdit::textChanged, this, [this] { OnJpegRateChange(); });
    imageGrid->addWidget(m_Format, 0, 0);
    imageGrid->addWidget(MakeLabel(image, LangText("ＪＰＥＧ圧縮率", "JPEG quality")), 0, 1);
    imageGrid->addWidget(m_JpegSlider, 0, 2);
    imageGrid->addWidget(m_JpegEdit, 0, 3);
    layout->addWidget(image);

    auto* video = new QGroupBox(LangText("動画保存形式", "Video file format"), this);
    auto* videoRow = new QHBoxLayout(video);
    m_RecordFormat = MakeDropList(video, 2220, {"MP4 (H.264)", "AVI (RAW)"});
    m_UseGpu = MakeCheckBox(video, 1271, LangText("ハードウェアエンコードを使用する", "Use hardware encoding"));
    videoRow->addWidget(m_RecordFormat);
    videoRow->addSpacing(12);
    videoRow->addWidget(m_UseGpu);
    videoRow->addStretch(1);
    layout->addWidget(video);
    layout->addStretch(1);
}

void COptionSetSaveDlg::OnInitDialog()
{
    const SAVEOPTIONS& save = theApp.m_Save;
    m_AutoName->setChecked(save.Auto != 0);
    // A stored mode other than 0 or 1 leaves both buttons unchecked, and Apply then keeps the
    // stored value unless the user picks one.
    m_NameMode[0]->setChecked(save.AutoMode == 0);
    m_NameMode[1]->setChecked(save.AutoMode == 1);
    m_Base->setText(FolderText(save.Base));
    m_SaveMeasure->setChecked(save.Measure != 0);
    for (int32_t m = 0; m < 3; ++m)
        m_MeasureMode[m]->setChecked(save.MeasureMode == m);
    // Both read the check boxes set above, so they must follow them.
    OnAutoName();
    OnSaveMeasure();
    // This flag and the timer below are loaded atomically, and Apply stores them the same way, so
    // code on another thread can share them if it also uses atomic access.
    m_Interval->setChecked(std::atomic_ref<const int32_t>(save.IntervalRunning).load() != 0);
    m_ReDraw->setChecked(save.AutoSaveReDraw != 0);
    m_UseGpu->setChecked(save.UseGPU != 0);

    // The format line applies whatever the picture: OK stores it as the
    // type of 8-bit and colour pictures, and of 16-bit ones when it keeps
    // their 16 bits.
    SelectListValue(m_Format, save.FilterIndex, 1);
    {
        // Setting the range can already move the slider and emit valueChanged, which would write
        // to the edit through OnHScroll.
        const QSignalBlocker blocker(m_JpegSlider);
        // The range has to come before the value: a QSlider starts with 0 to 99 and would cut a
        // stored rate of 100 down to 99.
        m_JpegSlider->setRange(kJpegMin, kJpegMax);
        m_JpegSlider->setPageStep(10);
        m_JpegSlider->setValue(save.JpegRate);
    }
    {
        const QSignalBlocker blocker(m_JpegEdit);
        // Shows the stored rate as it is, even where the slider had to clamp it.
        SetEditInt(m_JpegEdit, save.JpegRate);
    }
    SelectListValue(m_RecordFormat, save.FilterIndexRec, 1);
    BindSecondsSpin(m_TimerSpin, m_TimerEdit, 0, kTimerSpinMax,
                    std::atomic_ref<const int32_t>(save.AutoSaveTimer).load());
    for (int32_t c = 0; c < 2; ++c)
        m_Folder[c]->setText(FolderText(theApp.m_CurDir[c]));
}

void COptionSetSaveDlg::Apply()
{
    SAVEOPTIONS& save = theApp.m_Save;
    save.Auto = m_AutoName->isChecked() ? 1 : 0;
    // With neither button checked, AutoMode keeps its value.
    if (m_NameMode[1]->isChecked())
        save.AutoMode = 1;
    else if (m_NameMode[0]->isChecked())
        save.AutoMode = 0;
    CopyText(save.Base, m_Base->text().toStdU16String());
    save.Measure = m_SaveMeasure->isChecked() ? 1 : 0;
    // As with the name mode, no checked button means that MeasureMode stays unchanged.
    for (int32_t m = 0; m < 3; ++m) {
        if (m_MeasureMode[m]->isChecked())
            save.MeasureMode = m;
    }
    ApplyImageFormatLine(ListValue(m_Format, 0), save.FileType);
    // Stored within the slider's range, whatever was typed.
    save.JpegRate = std::clamp(EditInt(m_JpegEdit), kJpegMin, kJpegMax);
    std::atomic_ref<int32_t>(save.IntervalRunning).store(m_Interval->isChecked() ? 1 : 0);
    save.AutoSaveReDraw = m_ReDraw->isChecked() ? 1 : 0;
    // Taken from the spin, so the stored time is a whole number of steps within its range,
    // whatever text the edit holds.
    std::atomic_ref<int32_t>(save.AutoSaveTimer).store(SpinMilliseconds(m_TimerSpin));
    save.FilterIndexRec = ListValue(m_RecordFormat, 1);
    save.UseGPU = m_UseGpu->isChecked() ? 1 : 0;
}

void COptionSetSaveDlg::OnAutoName()
{
    const bool on = m_AutoName->isChecked();
    m_NameMode[0]->setEnabled(on);
    m_NameMode[1]->setEnabled(on);
    m_Base->setEnabled(on);
}

void COptionSetSaveDlg::OnSaveMeasure()
{
    for (QRadioButton* radio : m_MeasureMode)
        radio->setEnabled(m_SaveMeasure->isChecked());
}

void COptionSetSaveDlg::OnBrowseFolder(int32_t camera)
{
    char16_t path[kFolderBuffer] = {};
    // The dialog gets the camera's current folder in the same buffer that returns the choice.
    CopyText(path, TextView(theApp.m_CurDir[camera]));
    CFileUtil util;
    if (!util.BrowseForFolder(this, path, kFolderBuffer, 1))
        return;
    // The stored folder ends with a separator. A path of 258 characters without one grows to 259
    // and just fits with its terminator; one of 259 grows to 260 and is turned down below. The
    // test for empty comes first because back() on an empty string is undefined.
    std::u16string folder(TextView(path));
    if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\'))
        folder += u'/';
    // A folder whose path with its separator does not fit is not taken: cut
    // short it would name another folder.
    if (folder.size() >= size_t(kFolderBuffer))
        return;
    // Takes effect at once, without waiting for Apply, and the edit shows exactly what was stored.
    CopyText(theApp.m_CurDir[camera], folder);
    m_Folder[camera]->setText(QString::fromStdU16String(folder));
}

void COptionSetSaveDlg::OnJpegRateChange()
{
    // Without the blocker, the slider's clamped value would overwrite the text during typing: 250
    // moves the slider to 100, and OnHScroll would then replace the 250 with 100.
    const QSignalBlocker blocker(m_JpegSlider);
    m_JpegSlider->setValue(EditInt(m_JpegEdit));
}

void COptionSetSaveDlg::OnTimerEditChange()
{
    SecondsEditChanged(m_TimerEdit, m_TimerSpin);
}

void COptionSetSaveDlg::OnHScroll()
{
    // Keeps the new text from coming back through OnJpegRateChange to the slider that is just
    // being moved.
    const QSignalBlocker blocker(m_JpegEdit);
    SetEditInt(m_JpegEdit, m_JpegSlider->value());
}

void COptionSetSaveDlg::OnVScroll()
{
    // Reached only from the spin's arrows; typed text goes the other way, through
    // OnTimerEditChange.
    SecondsSpinMoved(m_TimerSpin, m_TimerEdit);
}
