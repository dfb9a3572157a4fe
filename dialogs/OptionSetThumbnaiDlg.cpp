/*
 * Binds a page of controls to the application's thumbnail options. The constructor builds the
 * controls, hooks the two edits and then loads the stored values through OnInitDialog. From then
 * on a change lives in the controls until Apply copies them back. Each number is shown in an edit
 * but taken from its spin button, so the edit's change handler passes the text on to the spin.
 */
#include "dialogs/OptionSetThumbnaiDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/OptionSetPage.h"
#include "dialogs/SpinButtonCtrl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

COptionSetThumbnaiDlg::COptionSetThumbnaiDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("113"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(LangText("サムネイル作成", "Making thumbnails"), this);
    auto* column = new QVBoxLayout(group);
    m_TnTimeEdit = new CNumberEdit(1089, group);
    m_TnTimeSpin = new CSpinButtonCtrl(1090, group);
    m_TnShow = MakeCheckBox(group, 1093, LangText("表示中のエリアのサムネイルだけ作成する", "Make thumbnails only for the area in view"));
    m_FolderCheck = MakeCheckBox(group, 1094, LangText("常にフォルダを監視する", "Always watch the folder"));
    m_FolderTimeEdit = new CNumberEdit(1091, group);
    m_FolderTimeSpin = new CSpinButtonCtrl(1092, group);
    const QString ms = LangText("ミリ秒", "ms");
    column->addLayout(MakeSpinRow(group, LangText("サムネイル作成間隔", "Thumbnail interval"), m_TnTimeEdit, m_TnTimeSpin, ms));
    column->addWidget(m_TnShow);
    column->addWidget(m_FolderCheck);
    column->addLayout(MakeSpinRow(group, LangText("フォルダ監視間隔", "Folder check interval"), m_FolderTimeEdit, m_FolderTimeSpin, ms));
    layout->addWidget(group);
    layout->addStretch(1);
    // The hooks are in place before the load below, so a text change made while loading takes the
    // same path as typing.
    connect(m_TnTimeEdit, &QLineEdit::textChanged, this, [this] { OnTnTimeChange(); });
    connect(m_FolderTimeEdit, &QLineEdit::textChanged, this, [this] { OnFolderTimeChange(); });
    OnInitDialog();
}

void COptionSetThumbnaiDlg::OnInitDialog()
{
    const THUMBNAILOPTIONS& t = theApp.m_ThumbNail;
    BindNumberSpin(m_TnTimeSpin, m_TnTimeEdit, 1, 10000, t.TNTime);
    // Both rows stop at 10000 ms, but this one starts at 100 ms where the thumbnail interval may
    // go down to 1.
    BindNumberSpin(m_FolderTimeSpin, m_FolderTimeEdit, 100, 10000, t.FolderTime);
    m_TnShow->setChecked(t.TNShow != 0);
    m_FolderCheck->setChecked(t.FolderCheck != 0);
}

void COptionSetThumbnaiDlg::Apply()
{
    THUMBNAILOPTIONS& t = theApp.m_ThumbNail;
    // The spin positions are stored, not the edit texts, so this relies on the change handlers
    // having kept each pair in step.
    t.TNTime = m_TnTimeSpin->GetPos();
    t.FolderTime = m_FolderTimeSpin->GetPos();
    t.TNShow = m_TnShow->isChecked() ? 1 : 0;
    t.FolderCheck = m_FolderCheck->isChecked() ? 1 : 0;
}

void COptionSetThumbnaiDlg::OnTnTimeChange()
{
    NumberEditChanged(m_TnTimeEdit, m_TnTimeSpin);
}

void COptionSetThumbnaiDlg::OnFolderTimeChange()
{
    NumberEditChanged(m_FolderTimeEdit, m_FolderTimeSpin);
}
