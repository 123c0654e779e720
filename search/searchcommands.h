// The search, sort and quick commands of the main window, made once per run: the search dialog behind
// "検索", the find box, and the quick list that the press timer of the parent-list window shows, with
// each of its commands wired to its operation.
#pragma once

#include "data/addressbook.h"
#include "search/findbox.h"
#include "search/quicklist.h"
#include "search/searchdialog.h"

#include <QPointer>

#include <functional>

namespace kb {

class MainWindow;
class PlistWindow;
class SideWindows;

class SearchCommands {
  public:
    // The windows belong to the main window; this object must be destroyed before it and before side.
    SearchCommands(MainWindow& win, AddressBook& ab, SideWindows& side);
    ~SearchCommands();
    SearchCommands(const SearchCommands&) = delete;
    SearchCommands& operator=(const SearchCommands&) = delete;

    SearchDialog& dialog() { return *dialog_; }
    FindBox& findBox() { return *find_; }
    QuickList& quickList() { return *quick_; }

    // "検索": the search dialog, when a data file is open.
    void showSearch();
    // The find box for lastlist, with text in its box when one is given.
    void showFind(const QString& text = {});
    void runEditCommand(int item);
    void runListCommand(int item);

  private:
    MainWindow& win_;
    AddressBook& ab_;
    SideWindows& side_;
    PlistWindow& plist_;
    QPointer<SearchDialog> dialog_;
    QPointer<FindBox> find_;
    QPointer<QuickList> quick_;
};

}  // namespace kb
