#pragma once
// Every text a shown window puts before the user, each with its place in the
// window: the title; the texts of its visible labels, buttons, check boxes,
// radio buttons, group boxes, tabs, drop-down entries, edit fields and text
// boxes; the headers and cells of its lists, tables and trees (the lines in
// view and those scrolled away, not those folded away); the items of a menu
// and of its submenus; the tips of its widgets, tabs and cells; a status
// bar's panes whole, as their tips show them.
//
// A place names the widget by its path from the window (object names, or
// class and number among like siblings) and the part of it (the title, a
// tab, an entry, a cell), so that the same window built in another language
// gives each text the same place.
//
// Each text also tells whether it shows whole: a title, label, button,
// group box title, tab, list header or list cell is cut when its text, in
// the font it is drawn in, needs more room than its place gives (a title
// bar: the title in the bold face of the program's font and three buttons
// as wide as a line of it is high); a cell too narrow for its text still
// shows it whole when its tip is that text. A status bar's panes, which end
// in "…" by design and show whole in their tips, the texts that edit
// fields, drop-down lists and menus scroll or size to, and the lists of
// Qt's file dialogs, whose columns the user sizes and Qt keeps from one
// dialog to the next, always count whole.
#include <QString>
#include <vector>

class QWidget;

namespace zmtest {

struct WINDOWTEXT {
    QString place;
    QString text;
    bool whole = true;  // shown whole where it is
};

std::vector<WINDOWTEXT> WindowTexts(QWidget& window);

// The window's name in places: its class and object name.
QString WindowName(const QWidget& window);

}  // namespace zmtest
