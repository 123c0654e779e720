#include "eventpump.h"

#include <QCoreApplication>

namespace kb {

void EventPump::maybeRun() {
    if (timer_.elapsed() < interval_) return;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    timer_.restart();
}

}  // namespace kb
