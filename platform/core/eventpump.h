// Lets pending window events run inside a long loop, at most every 30 ms: doing it after every item
// makes filling a large list box quadratic.
#pragma once

#include <QElapsedTimer>

namespace kb {

class EventPump {
  public:
    explicit EventPump(int intervalMs = 30) : interval_(intervalMs) { timer_.start(); }
    // True when the events ran this time (a loop may refresh its progress label then).
    bool maybeRun();

  private:
    QElapsedTimer timer_;
    int interval_;
};

}  // namespace kb
