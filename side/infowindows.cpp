#include "infowindows.h"

#include "mainwindow/mainwindow.h"
#include "platform/qt/twips.h"

#include <QDropEvent>

#include <algorithm>

namespace kb {

InfoWindows::InfoWindows(MainWindow& win, AddressBook& ab, QString& todayDir, const QString& inidir)
    : win_(win),
      today_(std::make_unique<TodayViewer>(win, ab, todayDir, inidir)),
      help_(std::make_unique<HelpCommands>(win, ab, inidir)) {
    MainWindow& w = win_;
    for (int s = 1; s <= 4; ++s) {
        w.stamp[size_t(s)]->setAcceptDrops(true);
        w.stamp[size_t(s)]->installEventFilter(this);
    }
    for (int i = 0; i < kHelpSections; ++i)
        connect(w.helpcomm[size_t(i)], &QAction::triggered, this, [this, i] { help_->showSection(i); });
    connect(w.helpabout, &QAction::triggered, this, &InfoWindows::showAbout);

    // At the end of the group that begins with the conversion command, where the other windows of the
    // book (年賀状の記録) are opened: before the separator that follows it.
    todaymenu = new QAction(QStringLiteral(u"今日(&T)..."), &w);
    todaymenu->setObjectName(QStringLiteral("todaymenu"));
    const QList<QAction*> actions = w.fileMenu->actions();
    QAction* before = nullptr;
    for (qsizetype i = std::max<qsizetype>(actions.indexOf(w.fileconv), 0); i < actions.size(); ++i)
        if (actions[i]->isSeparator()) {
            before = actions[i];
            break;
        }
    w.fileMenu->insertAction(before, todaymenu);
    menuGuard_ = todaymenu;
    connect(todaymenu, &QAction::triggered, this, [this] { today_->open(); });
    runAbout = [](AboutBox& box) { box.exec(); };
}

InfoWindows::~InfoWindows() {
    MainWindow& w = win_;
    for (int s = 1; s <= 4; ++s) w.stamp[size_t(s)]->removeEventFilter(this);
    delete today_->window();
    // The command goes with the viewer; the main window, when it goes first, takes it with it.
    delete menuGuard_.data();
}

void InfoWindows::showAbout() {
    MainWindow& w = win_;
    AboutBox box(&w);
    box.move(w.pos() + QPoint(px(1500), px(2000)));
    runAbout(box);
}

bool InfoWindows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Anything may be dropped here: the drop only opens the viewer and takes nothing. It is taken
            // as a copy wherever the source allows one, so that no program deletes what it dragged here;
            // the program's own list drags allow a move only and ignore where they were dropped.
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->possibleActions() & Qt::CopyAction) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else if (drop->source()) {
                drop->acceptProposedAction();
            } else {
                drop->ignore();
                return true;
            }
            // The drag's own loop is still running: open the viewer once it has ended.
            if (event->type() == QEvent::Drop)
                QMetaObject::invokeMethod(
                    this, [this] { today_->start(); }, Qt::QueuedConnection);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kb
