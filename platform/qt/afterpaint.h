// Work put off until a window is on the screen: what the first window does not show (windows opened
// later, commands, the program icon) is built once the window has been painted, so it does not hold
// back the window's first showing.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace kb {

// Runs work once, just after window's first paint (the handling of its first expose, in which the
// toolkit paints it), or after fallbackMs when the window is not exposed by then (a minimised start,
// no screen). window must be shown. Returns the object that waits, a child of window that deletes
// itself once work has run: deleting it sooner cancels work.
QObject* afterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs = 1000);

}  // namespace kb
