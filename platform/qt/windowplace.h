// Where the program's windows stand: each at its designed place beside the main window, kept whole inside
// the free area of its screen (the screen less its panels), however large the display scale draws it.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace kb::windowplace {

// The free area (QScreen::availableGeometry) of the screen holding the point at, else of near's screen,
// else of the primary screen; an empty rectangle without any screen.
QRect freeArea(QPoint at, const QWidget* near = nullptr);

// What the window manager's frame adds around window (title bar, borders): the window's own once it has
// one, else that of the window like (a window of the program already shown), else nothing; nothing for a
// frameless window or a popup.
QMargins frameMargins(const QWidget* window, const QWidget* like = nullptr);

// The largest size window's contents may have for the window, frame included, to fit the free area at at.
QSize roomFor(const QWidget* window, QPoint at, const QWidget* like = nullptr);

// Moves the top-level window so that its frame's top-left corner is at at (global coordinates), then
// keeps the whole frame inside the free area there: it moves left and up as far as needed; a window
// larger than the area is made smaller as far as its minimum size lets it, and stands at the area's
// top or left edge. like is as for frameMargins; by default the window its parent belongs to.
void placeWindow(QWidget* window, QPoint at, const QWidget* like = nullptr);

}  // namespace kb::windowplace
