// The quick list (form RBUTTONCOMM): a small borderless list of commands. After Esc in a card box it
// offers the edit commands beside that box; after the right button was held on a member list, the list
// commands at the mouse pointer. Chosen by a double-click or Enter; a right press on it hides it.
#pragma once

#include "data/addressbook.h"

#include <QListWidget>
#include <QWidget>

#include <array>
#include <functional>

namespace kb {

class MainWindow;

class QuickList : public QWidget {
    Q_OBJECT
  public:
    enum Form { EditCommands = 0, ListCommands = 1 };
    enum EditItem { SaveAndAdd = 0, RightAlign, Centre, PostalList, EditCancel };
    enum ListItem { NameAscending = 0, NameDescending, RegistrationOrder, FindInList, ListCancel };

    QuickList(MainWindow& win, AddressBook& ab);

    // Shows the form quickmode asks for (-2: the edit commands beside lasttext), placed by its rule, and
    // gives it the focus.
    void showQuick();
    // The form on show, or the one last shown.
    Form form() const { return form_; }
    // Hides the list and hands the item at the current index of the form on show to onChoose.
    void choose();

    std::function<void(Form form, int item)> onChoose;
    // A right press on the list: it hides itself, and the press timer is to stop.
    std::function<void()> onRightPress;

    // List1 0 the edit commands, 1 the list commands.
    std::array<QListWidget*, 2> list1{};

    // The height of the character "あ" in the window's font, which sizes the window.
    int charHeight() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeForBox();
    void placeAtPointer();
    void layOut();

    MainWindow& win_;
    AddressBook& ab_;
    Form form_ = ListCommands;
    int listHeight_ = 0;
};

}  // namespace kb
