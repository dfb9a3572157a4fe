#pragma once
// Cursor 159 of the program: shown over a thumbnail of the strip. An arrow
// with a small picture at its tail, drawn here.
#include <QCursor>

QCursor ThumbnailCursor();
