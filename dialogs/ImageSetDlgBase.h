#pragma once
// The base of the two image-settings hosts: a modal dialog that holds the
// parameter panels of one camera, shows those that apply to it and lays
// them out, keeps the settings per camera model on OK and leaves Cancel to
// its opener, which puts the record and the camera back. Default reaches
// the shown panels; the short-exposure mode enables or disables the
// exposure panels.
#include "app/AppMessages.h"
#include "app/SettingsFileDialog.h"
#include "dialogs/ImageSetLayout.h"

#include <QDialog>
#include <array>
#include <cstdint>

class CCameraContext;
class CPartsBaseDlg;
class QPushButton;

// Makes the panel of a position as a child of the host; null for a
// position whose panel is not built.
using PANELMAKER = CPartsBaseDlg* (*)(QWidget* host);

class CImageSetDlgBase : public QDialog, public CMessageTarget {
    Q_OBJECT
public:
    // templateSize and okButton in dialog units.
    CImageSetDlgBase(int32_t templateId, QSize templateSize, QRect okButton, QWidget* parent);
    ~CImageSetDlgBase() override;

    virtual void LayoutPanels() = 0;
    // Sizes wnd so that its client area is cx by cy; 1.
    virtual int ResizeClient(QWidget* wnd, int cx, int cy);
    // The camera's settings from its model's key (defaults when none).
    virtual int LoadSettings();
    // The camera's settings into its model's key; message 3264 on failure.
    virtual int SaveSettings();

    // Creates the panels in order and lays them out.
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnDefault();
    void OnShortExposureMode(WPARAM wParam);
    // The Bayer panel shows the phase a mirror change gave it.
    void OnMirrorChanged();
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // Tests: the panel makers (the program's by default).
    static void SetPanelMakers(const std::array<PANELMAKER, kImageSetPanelCount>* makers);

    int32_t m_CameraIndex = 0;
    std::array<CPartsBaseDlg*, kImageSetPanelCount> m_Panels = {};

    void reject() override { OnCancel(); }

protected:
    CCameraContext& Camera() const;
    // The panels' sizes and answers, for the layouts.
    PANELSHAPES PanelShapes() const;
    // Shows and moves the panels and buttons and sizes the host.
    void ApplyLayout(const HOSTLAYOUT& layout);
    QSize TemplateClient() const;
    QRect OkButtonRect() const;

private:
    void CreateButtons();

    QSize m_TemplateSize;
    QRect m_OkTemplate;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Default = nullptr;
    QPushButton* m_Cancel = nullptr;
};
