// The designed unit of every window: twips (1440 per inch), shown as logical pixels at 15 twips per
// pixel (96 dpi; Qt scales for high-DPI screens), and the bold 10.5 point face of the designed controls.
#pragma once

#include <QApplication>
#include <QFont>
#include <QRect>

namespace kb {

inline int px(int twips) { return qRound(twips / 15.0); }

inline QRect twipRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

inline QFont systemBold() {
    QFont f = QApplication::font();
    f.setPointSizeF(10.5);
    f.setBold(true);
    return f;
}

}  // namespace kb
