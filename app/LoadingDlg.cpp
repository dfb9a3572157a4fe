#include "app/LoadingDlg.h"

#include "app/ZurazuzApp.h"
#include "platform/WideText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cstdio>

CLoadingDlg::CLoadingDlg(QWidget* parent) : QDialog(parent)
{
    CopyText(m_WaitText, theApp.m_Language == 0 ? u"初期化中です" : u"Initializing...");
    setObjectName("170");
    setWindowTitle("ZorMeasure");
    setModal(true);

    m_Text = new QLabel(this);
    m_Text->setObjectName("1193");
    m_Progress = new QProgressBar(this);
    m_Progress->setObjectName("1192");
    m_Progress->setTextVisible(false);
    auto* close = new QPushButton(theApp.m_Language == 0 ? QString::fromUtf8("閉じる") : "Close", this);
    close->setObjectName("1272");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &CLoadingDlg::OnBnClickedClose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Text);
    layout->addWidget(m_Progress);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(280, 112)));
}

void CLoadingDlg::showEvent(QShowEvent* event)
{
    // A busy bar: a range of 0 to 0 animates on its own.
    m_Progress->setRange(0, 0);
    m_Text->setText(QString::fromUtf16(m_WaitText, qsizetype(TextLength(m_WaitText, 512))));
    m_TimerId = startTimer(100);
    QDialog::showEvent(event);
}

void CLoadingDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_TimerId && m_Done.load()) {
        // What the worker posted before it ended (its last progress steps)
        // reaches its windows, in order, while the wait still shows.
        QCoreApplication::sendPostedEvents();
        done(IDCANCEL);
    }
}

void CLoadingDlg::accept()
{
    if (m_Done.load())
        done(IDOK);
}

void CLoadingDlg::reject()
{
    if (m_Done.load())
        done(IDCANCEL);
}

void CLoadingDlg::OnBnClickedClose()
{
    // Hides the wait only; the owner still waits for the worker.
    m_Done = 0;
    done(IDCANCEL);
    std::fputs("CLoadingDlg::OnBnClickedClose\n", stderr);
}
