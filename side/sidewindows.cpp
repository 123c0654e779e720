#include "sidewindows.h"

#include "mainwindow/groups.h"
#include "mainwindow/mainwindow.h"
#include "side/plist.h"

namespace kb {

SideWindows::SideWindows(MainWindow& win, AddressBook& ab)
    : groups_(std::make_unique<GroupCommands>(win, ab)), plist_(new PlistWindow(win, ab)) {
    win.parentButton->setEnabled(true);
    QObject::connect(win.parentButton, &QPushButton::clicked, plist_, [p = plist_] {
        p->show();
        p->raise();
        p->activateWindow();
    });
    win.addSideWindow(plist_);
}

SideWindows::~SideWindows() {
    delete plist_.data();
    groups_.reset();
}

PlistWindow& SideWindows::plist() {
    return *plist_;
}

GroupCommands& SideWindows::groups() {
    return *groups_;
}

std::unique_ptr<SideWindows> attachSideWindows(MainWindow& win, AddressBook& ab) {
    return std::make_unique<SideWindows>(win, ab);
}

}  // namespace kb
