// Work the toolkit does the first time the main window measures a text or makes its menu bar, started
// beside the window's construction: the reading of the font database, the look-up of the desktop session's message bus (asked whether the desktop shows menus
// of its own) and the loading of the image plugins (each is asked about the menu bar's overflow picture).
// Without a session bus the look-up alone starts a helper program that is not there, which takes as long
// as building the rest of the window.
#pragma once

#include <thread>

namespace kb {

// Starts the work on a thread of its own; the application object must exist. The returned thread is
// joined when it goes, which must be before the application object goes.
std::jthread warmUpToolkit();

}  // namespace kb
