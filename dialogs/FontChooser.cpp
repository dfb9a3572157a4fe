/*
 * Runs a modal font and colour chooser held in a replaceable function. ChooseFontDlg calls what
 * InstalledFontChooser holds, which is PlatformFontChooser until SetFontChooser swaps it.
 */
#include "dialogs/FontChooser.h"

#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EmbeddedDialog.h"
#include "measure/LogFont.h"
#include "platform/FocusReturn.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool PlatformFontChooser(QWidget* parent, LOGFONTW* font, COLORREF* textColour)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(LangText("フォント", "Font"));
    auto* layout = new QVBoxLayout(&dialog);
    // The dialog on the stack owns the widgets made here and deletes them on return.
    auto* fonts = new QFontDialog(FontFromLogFont(*font, 1.0), &dialog);
    // Escape and Enter in the font lists end the whole chooser.
    EmbedDialog(dialog, *fonts);
    // Only Qt's own font dialog can be laid out as a widget; its buttons are left out because the
    // outer dialog has OK and Cancel.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    layout->addWidget(fonts);
    COLORREF colour = *textColour;
    auto* box = new CColorBox(-1, &dialog);
    // Both functions work on the local colour, so cancelling leaves *textColour untouched.
    box->m_Colour = [&colour] { return colour; };
    box->m_Store = [&colour](COLORREF c) { colour = c; };
    layout->addLayout(MakeRow({MakeLabel(&dialog, LangText("色", "Color")), box}));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    LOGFONTW chosen = LogFontFromFont(fonts->currentFont());
    // What the dialog does not choose stays as it was.
    chosen.lfCharSet = font->lfCharSet;
    chosen.lfEscapement = font->lfEscapement;
    chosen.lfOrientation = font->lfOrientation;
    *font = chosen;
    *textColour = colour;
    return true;
}

FONTCHOOSER& InstalledFontChooser()
{
    // Created at the first call, so it is ready whoever asks first.
    static FONTCHOOSER chooser = PlatformFontChooser;
    return chooser;
}

}  // namespace

bool ChooseFontDlg(QWidget* parent, LOGFONTW* font, COLORREF* textColour)
{
    // It needs a name: an unnamed temporary would be destroyed before the chooser opens.
    const CFocusReturn keyboard(parent);
    return InstalledFontChooser()(parent, font, textColour);
}

FONTCHOOSER SetFontChooser(FONTCHOOSER chooser)
{
    FONTCHOOSER previous = std::move(InstalledFontChooser());
    // The function moved from above has no specified content, so it is assigned anew at once.
    InstalledFontChooser() = chooser ? std::move(chooser) : FONTCHOOSER(PlatformFontChooser);
    return previous;
}
