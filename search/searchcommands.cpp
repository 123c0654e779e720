#include "searchcommands.h"

#include "mainwindow/mainwindow.h"
#include "search/logic/sortlist.h"
#include "search/windowhooks.h"
#include "side/plist.h"
#include "side/sidewindows.h"
#include "side/ylist.h"

#include <QApplication>

namespace kb {

SearchCommands::SearchCommands(MainWindow& win, AddressBook& ab, SideWindows& side)
    : win_(win),
      ab_(ab),
      side_(side),
      plist_(side.plist()),
      dialog_(new SearchDialog(win, ab)),
      find_(new FindBox(win, ab)),
      quick_(new QuickList(win, ab)) {
    PlistWindow& plist = side.plist();
    find_->addListWindow(&plist.parentList(), &plist);
    find_->addListWindow(&plist.deletedList(), &plist);
    find_->addListWindow(&side.ylist().list(), &side.ylist());
    side.ylist().onFind = [this](const QString& text) { showFind(text); };
    win.addSideWindow(dialog_);
    win.addSideWindow(find_);
    win.addSideWindow(quick_);

    win.onShowSearch = [this] { showSearch(); };
    plist.onShowQuickList = [this] { quick_->showQuick(); };
    plist.onHideQuickList = [this] { quick_->hide(); };
    quick_->onRightPress = [this] { plist_.pressTimer().stop(); };
    quick_->onChoose = [this](QuickList::Form form, int item) {
        // The countdown that would hide the list again has nothing left to do.
        plist_.pressTimer().stop();
        ab_.presscount = -1;
        ab_.presskind = 0;
        if (form == QuickList::EditCommands)
            runEditCommand(item);
        else
            runListCommand(item);
    };
}

SearchCommands::~SearchCommands() {
    win_.onShowSearch = nullptr;
    side_.ylist().onFind = nullptr;
    plist_.onShowQuickList = nullptr;
    plist_.onHideQuickList = nullptr;
    delete quick_.data();
    delete find_.data();
    delete dialog_.data();
}

void SearchCommands::showSearch() {
    // A dialog hidden while it was the active window hears of no activation when shown again.
    const bool stillActive = QApplication::activeWindow() == dialog_;
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    if (stillActive) dialog_->activated();
}

void SearchCommands::showFind(const QString& text) {
    if (!text.isEmpty()) find_->combo1->setEditText(text);
    find_->placeOver();
    find_->show();
    find_->raise();
    find_->activateWindow();
    find_->combo1->setFocus();
}

void SearchCommands::runEditCommand(int item) {
    TextBox* box = ab_.lasttext;
    // The commands act on the box the list was called from, which has the focus again.
    win_.activateWindow();
    if (box) box->setFocus();
    switch (item) {
        case QuickList::SaveAndAdd:
            win_.savemember();
            win_.addmember();
            break;
        case QuickList::RightAlign:
        case QuickList::Centre:
            alignlines(box, item == QuickList::RightAlign ? 0 : 1, ab_.seams);
            win_.savemember();
            break;
        case QuickList::PostalList:
            if (box) side_.showPostalList(postalkey(*box));
            break;
        default:
            break;
    }
}

void SearchCommands::runListCommand(int item) {
    ListBox* list = ab_.lastlist;
    if (!list) return;
    const ListHooks hooks = windowListHooks(win_, ab_);
    switch (item) {
        case QuickList::NameAscending:
            sortlist(ab_, *list, KeyName, SortAscending, hooks);
            break;
        case QuickList::NameDescending:
            sortlist(ab_, *list, KeyName, SortDescending, hooks);
            break;
        case QuickList::RegistrationOrder:
            sortlist(ab_, *list, KeyRecord, SortAscending, hooks);
            break;
        case QuickList::FindInList:
            showFind();
            break;
        default:
            break;
    }
}

}  // namespace kb
