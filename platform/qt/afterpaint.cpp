#include "afterpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kb {

namespace {
class AfterPaint final : public QObject {
  public:
    AfterPaint(QWidget* window, std::function<void()> work, int fallbackMs)
        : QObject(window), work_(std::move(work)) {
        if (QWindow* native = window->windowHandle()) native->installEventFilter(this);
        QTimer::singleShot(fallbackMs, this, [this] { run(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The expose is painted while it is handled: the work comes in the next turn of the event loop.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, this, [this] { run(); });
        return false;
    }

  private:
    void run() {
        if (!work_) return;
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }
    std::function<void()> work_;
};
}  // namespace

QObject* afterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs) {
    return new AfterPaint(window, std::move(work), fallbackMs);
}

}  // namespace kb
