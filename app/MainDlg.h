#pragma once
// The main window: it holds the image windows, the control panel and the
// thumbnail strip, and every command that crosses windows passes through it.
#include <QDialog>

class CMainDlg;
extern CMainDlg* g_MainDlg;

class CMainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    int DoModal() { return exec(); }

private:
    void OnInitDialog();
};
