// The display scale "表示倍率": every window and its fonts drawn larger for older eyes. The settings file
// keeps it ([display] scale=N, N in percent, written only once it was chosen); it takes effect at the
// next start, as Qt's scale factor set before the application object exists. Printed cards are not
// affected: the printer and the PDF writer draw in their own units.
#pragma once

#include <QString>

#include <array>

class QAction;
class QMenu;

namespace kb {

class MessageBox;
struct Settings;

// The scales offered, in percent.
inline constexpr std::array<int, 5> kDisplayScales{100, 125, 150, 175, 200};

// Before the QApplication is made: sets QT_SCALE_FACTOR from the settings file at settingsFile unless the
// environment already gives one (the user's own choice wins). The file is only read; a missing or
// unreadable one, or no scale in it, leaves everything as it is. Returns the factor set, 0 when none.
double applyDisplayScale(const QString& settingsFile);

// Adds the submenu "表示倍率" to menu before before (nullptr: at the end): one checkable entry per scale,
// the one in settings (100 % when none) checked. Choosing one keeps it in settings and says, through
// msg, that it applies from the next start.
QMenu* addDisplayScaleMenu(QMenu* menu, QAction* before, Settings& settings, MessageBox* msg);

}  // namespace kb
