#pragma once
// The programmable-gain-amplifier panel of the USB3-J5 cameras that have
// one: lists "LG" and "HG" of the gains the camera labels. Each entry keeps
// the gain index it was made from: the camera's current index selects the
// entry of that index, and choosing an entry sends its index. Default sends
// the camera's two default indexes and shows them.
#include "dialogs/PartsBaseDlg.h"

class QComboBox;

class CPartsGainPGADlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsGainPGADlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    // An entry chosen in list 14085 (second false) or 14093 (second true).
    void OnEntryChosen(bool second, int position);

protected:
    void OnInitDialog() override;

private:
    // Selects the entry of index; none when no entry has it.
    static void SelectIndex(QComboBox* list, int32_t index);
    // Sends index through the list's setter and stores it.
    void SendIndex(bool second, int32_t index);

    QComboBox* m_Lists[2] = {};
};
