/*
 * Sends colour requests through one replaceable function, so that callers need not know whether
 * Qt's dialog or a substitute answers.
 */
#include "dialogs/ColorChooser.h"

#include "platform/FocusReturn.h"

#include <QColorDialog>

namespace {

bool PlatformChooser(QWidget* parent, COLORREF* colour)
{
    const QColor initial(GetRValue(*colour), GetGValue(*colour), GetBValue(*colour));
    // Qt's own chooser, whose texts follow the program's language.
    const QColor chosen = QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
    // Qt returns an invalid colour on cancel; *colour then keeps its value.
    if (!chosen.isValid())
        return false;
    *colour = RGB(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
    return true;
}

COLORCHOOSER& Chooser()
{
    // Built on first use, so a chooser can be installed at any time.
    static COLORCHOOSER chooser = PlatformChooser;
    return chooser;
}

}  // namespace

bool ChooseColorDlg(QWidget* parent, COLORREF* colour)
{
    // Lives until the chooser has returned.
    const CFocusReturn keyboard(parent);
    return Chooser()(parent, colour);
}

COLORCHOOSER SetColorChooser(COLORCHOOSER chooser)
{
    COLORCHOOSER previous = std::move(Chooser());
    Chooser() = chooser ? std::move(chooser) : COLORCHOOSER(PlatformChooser);
    return previous;
}
