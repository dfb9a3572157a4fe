#pragma once
// How wide a window must be for the window manager to show its title whole.
#include <QString>

// The width of a title bar that shows title whole: the title in the bold
// face of the program's font, with room for the window's icon and three
// buttons, each as wide as the bar is high, and the bar's margins.
int TitleBarWidth(const QString& title);
