// Wires the Today viewer, the help window and the about box to the main window: a drop of anything on
// the card's season picture opens the viewer, the Help menu's items show the help sections and the
// version item shows the about box.
#pragma once

#include "side/help.h"
#include "side/today.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kb {

class Application;

class InfoWindows : public QObject {
    Q_OBJECT
  public:
    // The viewer keeps its tables' directory in the settings' option 2, which the settings file keeps.
    explicit InfoWindows(Application& app);
    ~InfoWindows() override;

    TodayViewer& today() { return *today_; }
    HelpCommands& help() { return *help_; }
    // Shows the about box modally; tests replace how it is run.
    void showAbout();
    std::function<void(AboutBox&)> runAbout;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Application& app_;
    std::unique_ptr<TodayViewer> today_;
    std::unique_ptr<HelpCommands> help_;
};

}  // namespace kb
