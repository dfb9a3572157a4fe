/*
 * Creates one row of controls as children of the panel, which therefore owns them.
 */
#include "dialogs/PanelRow.h"

#include "app/DialogUnits.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QLabel>

void AddPanelRow(QWidget* panel, const QString& label, int labelId, int sliderId, int y)
{
    const DIALOGBASEUNITS units = DialogBaseUnits(panel->font());
    // The label sits 3 units below the row's top. Slider id 14004 gives edit 14005 and spin 14006.
    MakeLabel(panel, label, labelId)->setGeometry(DluRect(units, 10, y + 3, 42, 9));
    (new CTrackBar(sliderId, panel))->setGeometry(DluRect(units, 52, y, 92, 14));
    (new CNumberEdit(sliderId + 1, panel))->setGeometry(DluRect(units, 146, y + 1, 34, 12));
    (new CSpinButtonCtrl(sliderId + 2, panel))->setGeometry(DluRect(units, 180, y + 1, 10, 12));
}
