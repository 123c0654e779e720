#include "windowhooks.h"

#include "mainwindow/mainwindow.h"
#include "platform/qt/qtlistbox.h"

#include <QApplication>

namespace kb {

ListHooks windowListHooks(MainWindow& win, AddressBook& ab) {
    ListHooks hooks;
    hooks.waitPointer = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.focus = [](ListBox& list) {
        if (auto* qt = dynamic_cast<QtListBox*>(&list)) qt->widget()->setFocus();
    };
    hooks.shown = [&win, &ab](ListBox& list) {
        if (&list == ab.mainlist) win.showmember();
    };
    return hooks;
}

void rememberWord(QComboBox& combo, const QString& word) {
    combo.insertItem(0, word);
    for (int i = 1; i < combo.count(); ++i) {
        if (combo.itemText(i) == word) {
            combo.removeItem(i);
            break;
        }
    }
    combo.setCurrentIndex(0);
}

}  // namespace kb
