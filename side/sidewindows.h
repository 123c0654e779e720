// Creates the side windows of the main window and wires them to it: the parent-list window with the
// press timer, the postal-code list, and the group commands (save as group, member deletion, drops on the
// member list).
#pragma once

#include "data/addressbook.h"

#include <QPointer>

#include <memory>

namespace kb {

class GroupCommands;
class MainWindow;
class PlistWindow;
class YlistWindow;

class SideWindows {
  public:
    // The parent button shows the parent-list window; minimising the main window hides it. Can come
    // after a file was opened: the window takes over the side lists the load filled.
    // inidir: the program's directory, where the postal-code list looks for its file first. The card
    // toolbar's postal button shows the postal-code list for the key of the active box.
    SideWindows(MainWindow& win, AddressBook& ab, const QString& inidir = {});
    // Must run before the main window is destroyed.
    ~SideWindows();
    SideWindows(const SideWindows&) = delete;
    SideWindows& operator=(const SideWindows&) = delete;

    PlistWindow& plist();
    YlistWindow& ylist();
    GroupCommands& groups();
    // The postal-code list for a key: findtext = key, then the list shows itself.
    void showPostalList(const QByteArray& key);

  private:
    std::unique_ptr<GroupCommands> groups_;
    QPointer<PlistWindow> plist_;  // a window of the main window's, deleted here
    QPointer<YlistWindow> ylist_;  // likewise
    AddressBook& ab_;
};

std::unique_ptr<SideWindows> attachSideWindows(MainWindow& win, AddressBook& ab, const QString& inidir = {});

}  // namespace kb
