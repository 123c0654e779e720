#include "eventpump.h"

#include <QCoreApplication>

namespace kb {

bool EventPump::maybeRun() {
    if (timer_.elapsed() < interval_) return false;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    timer_.restart();
    return true;
}

}  // namespace kb
