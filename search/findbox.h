// The find box (form FIND, caption "文字検索"): finds a piece of text in the entry texts of the list
// that last had the focus (lastlist), downwards or upwards from its current entry. Modeless; hidden,
// never closed, so its history lasts for the program run.
#pragma once

#include "data/addressbook.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <utility>
#include <vector>

namespace kb {

class MainWindow;

class FindBox : public QDialog {
    Q_OBJECT
  public:
    FindBox(MainWindow& win, AddressBook& ab);

    // A list whose window the find box is placed over: at its left edge, two thirds down its height.
    void addListWindow(const ListBox* list, QWidget* window);
    // Places the box over the window of lastlist (every activation does this).
    void placeOver();

    // Command1 0 "下検索", 1 "上検索", 2 "終了".
    void command(int index);

    QLabel* label1 = nullptr;
    QComboBox* combo1 = nullptr;
    std::array<QPushButton*, 3> command1{};

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    MainWindow& win_;
    AddressBook& ab_;
    std::vector<std::pair<const ListBox*, QWidget*>> windows_;
};

}  // namespace kb
