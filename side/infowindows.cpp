#include "infowindows.h"

#include "mainwindow/application.h"
#include "mainwindow/mainwindow.h"
#include "platform/qt/twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace kb {

InfoWindows::InfoWindows(Application& app)
    : app_(app),
      today_(std::make_unique<TodayViewer>(app.window(), app.book(), app.settings().optstr[1], app.inidir())),
      help_(std::make_unique<HelpCommands>(app.window(), app.book(), app.inidir())) {
    MainWindow& w = app.window();
    for (int s = 1; s <= 4; ++s) {
        w.stamp[size_t(s)]->setAcceptDrops(true);
        w.stamp[size_t(s)]->installEventFilter(this);
    }
    for (int i = 0; i < kHelpSections; ++i)
        connect(w.helpcomm[size_t(i)], &QAction::triggered, this, [this, i] { help_->showSection(i); });
    connect(w.helpabout, &QAction::triggered, this, &InfoWindows::showAbout);
    runAbout = [](AboutBox& box) { box.exec(); };
}

InfoWindows::~InfoWindows() {
    MainWindow& w = app_.window();
    for (int s = 1; s <= 4; ++s) w.stamp[size_t(s)]->removeEventFilter(this);
    delete today_->window();
}

void InfoWindows::showAbout() {
    MainWindow& w = app_.window();
    AboutBox box(&w);
    box.move(w.pos() + QPoint(px(1500), px(2000)));
    runAbout(box);
}

bool InfoWindows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Anything may be dropped here: the drop only opens the viewer and takes nothing.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drag's own loop is still running: open the viewer once it has ended.
            QMetaObject::invokeMethod(this, [this] { today_->start(); }, Qt::QueuedConnection);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kb
