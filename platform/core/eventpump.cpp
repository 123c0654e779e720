/*
 * Processes pending Qt events, then times the next interval from their end.
 */
#include "eventpump.h"

#include <QCoreApplication>

namespace kb {

void EventPump::run() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    timer_.restart();
}

}  // namespace kb
