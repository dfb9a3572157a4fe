#pragma once
// The profile window of one line profile (template 6232): made by the image
// window, with the image window as its parent, when the user has drawn the
// line. Closing it hides it and marks its profile entry closed; the image
// window's housekeeping timer then destroys it. The graph itself is still to
// come: the window is empty.
#include <QDialog>
#include <cstdint>

class CProfileDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProfileDlg(QWidget* parent = nullptr);

    // Binds the window to the profile entry whose window it is. Called by
    // the image window once the window is shown.
    void InitControls();

protected:
    void closeEvent(QCloseEvent* event) override;
};
