// Creates the side windows of the main window and wires them to it: the parent-list window with the
// press timer, and the group commands (save as group, member deletion, drops on the member list).
#pragma once

#include "data/addressbook.h"

#include <QPointer>

#include <memory>

namespace kb {

class GroupCommands;
class MainWindow;
class PlistWindow;

class SideWindows {
  public:
    // The parent button shows the parent-list window; minimising the main window hides it. Can come
    // after a file was opened: the window takes over the side lists the load filled.
    SideWindows(MainWindow& win, AddressBook& ab);
    // Must run before the main window is destroyed.
    ~SideWindows();
    SideWindows(const SideWindows&) = delete;
    SideWindows& operator=(const SideWindows&) = delete;

    PlistWindow& plist();
    GroupCommands& groups();

  private:
    std::unique_ptr<GroupCommands> groups_;
    QPointer<PlistWindow> plist_;  // a window of the main window's, deleted here
};

std::unique_ptr<SideWindows> attachSideWindows(MainWindow& win, AddressBook& ab);

}  // namespace kb
