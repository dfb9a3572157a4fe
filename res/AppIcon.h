#pragma once
// Icon 150 of the program: the window icon of the main window and the
// picture of the About box.
#include <QIcon>
#include <QPixmap>

QIcon LoadAppIcon();
// The icon drawn at size x size pixels.
QPixmap AppIconPixmap(int size);
