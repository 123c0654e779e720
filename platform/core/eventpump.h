// Lets pending window events run inside a long loop, at most every 30 ms: doing it after every item
// makes filling a large list box quadratic.
#pragma once

#include <QElapsedTimer>

namespace kb {

class EventPump {
  public:
    explicit EventPump(int intervalMs = 30) : interval_(intervalMs) { timer_.start(); }
    // Lets pending events run when the interval has passed; true when they ran this time (a loop may
    // refresh its progress label then).
    bool maybeRun() {
        if (!due()) return false;
        run();
        return true;
    }
    // True once the interval has passed since events last ran.
    bool due() const { return timer_.elapsed() >= interval_; }
    // Lets pending events run now.
    void run();

  private:
    QElapsedTimer timer_;
    int interval_;
};

}  // namespace kb
