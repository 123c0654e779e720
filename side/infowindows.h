// Wires the Today viewer, the help window and the about box to the main window: the File menu's
// "今日(&T)..." and a drop of anything on the card's season picture open the viewer, the Help menu's items
// show the help sections and the version item shows the about box.
#pragma once

#include "side/help.h"
#include "side/today.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kb {

class InfoWindows : public QObject {
    Q_OBJECT
  public:
    // todayDir is where the viewer keeps its tables' directory: option 2 of the settings, which the
    // settings file keeps. inidir is the program's directory.
    InfoWindows(MainWindow& win, AddressBook& ab, QString& todayDir, const QString& inidir);
    ~InfoWindows() override;

    TodayViewer& today() { return *today_; }
    // "今日(&T)...", in the File menu's group of side windows (after the conversion command and the
    // windows placed after it); goes with this object.
    QAction* todaymenu = nullptr;
    HelpCommands& help() { return *help_; }
    // Shows the about box modally; tests replace how it is run.
    void showAbout();
    std::function<void(AboutBox&)> runAbout;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainWindow& win_;
    std::unique_ptr<TodayViewer> today_;
    std::unique_ptr<HelpCommands> help_;
    QPointer<QAction> menuGuard_;
};

}  // namespace kb
