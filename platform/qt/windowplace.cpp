#include "platform/qt/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kb::windowplace {

QRect freeArea(QPoint at, const QWidget* near) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen && near) screen = near->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {
QMargins marginsOf(const QWidget* w) {
    const QRect inner = w->geometry(), outer = w->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}
const QWidget* defaultLike(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}
}  // namespace

QMargins frameMargins(const QWidget* window, const QWidget* like) {
    const Qt::WindowType type = window->windowType();
    if ((window->windowFlags() & Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip ||
        type == Qt::SplashScreen)
        return {};
    // A window not shown yet has no frame: one shown already tells how large the frame will be.
    const QMargins own = marginsOf(window);
    if (!own.isNull() || !like || like == window) return own;
    return marginsOf(like);
}

QSize roomFor(const QWidget* window, QPoint at, const QWidget* like) {
    if (!like) like = defaultLike(window);
    const QRect area = freeArea(at, like ? like : window);
    if (area.isEmpty()) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return area.size().shrunkBy(frameMargins(window, like));
}

void placeWindow(QWidget* window, QPoint at, const QWidget* like) {
    if (!window) return;
    if (!like) like = defaultLike(window);
    const QRect area = freeArea(at, like ? like : window);
    if (area.isEmpty()) {
        window->move(at);
        return;
    }
    // A window not shown yet takes the size its first showing would give it.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QMargins frame = frameMargins(window, like);
    const QSize room = area.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QSize outer = window->size().grownBy(frame);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    window->move(at);
}

}  // namespace kb::windowplace
