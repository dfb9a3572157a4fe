#pragma once
// One of Qt's dialogs (a font, colour or file dialog) shown as a part of a
// dialog of ours: laid out inside it as a widget, and ended as the whole.
// Whatever ends the inner dialog (Escape, Enter in one of its lists, its
// own buttons) ends the outer one with the same result, so that no half of
// the window stays on screen; Enter that the inner dialog would take
// without acting (in its edit boxes and check boxes) is OK as well.
class QDialog;

// Makes inner a widget of outer; call before laying it out.
void EmbedDialog(QDialog& outer, QDialog& inner);
