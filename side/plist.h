// The parent-list window beside the main window: the parent list (members of the parent data that are
// not in the open group) and the deleted list, one on show at a time, and the press timer that turns a
// mouse button held on any member list into a drag of its selected entries (left button) or the quick
// list (right button, or Esc in a card box).
#pragma once

#include "data/addressbook.h"
#include "platform/qt/qtlistbox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QDrag;

namespace kb {

class MainWindow;

class PlistWindow : public QWidget {
    Q_OBJECT
  public:
    // A window of its own, hidden, placed beside the main window. Its two lists become the address
    // book's parent and deleted lists, taking over the entries of the lists that stood in for them, and
    // the main window's press timer hook starts this window's timer. Must be destroyed before the main
    // window; it then hands its entries back to the stand-in lists.
    PlistWindow(MainWindow& win, AddressBook& ab);
    ~PlistWindow() override;

    static constexpr int kPressInterval = 500;  // ms
    static constexpr int kQuickListTicks = 20;  // the quick list hides itself after 10 seconds

    QtListBox& parentList() { return *lists_[0]; }
    QtListBox& deletedList() { return *lists_[1]; }
    QTimer& pressTimer() { return timer1_; }

    // Switch on the press timer (a press is pending in the shared press state).
    void startPressTimer();
    // The list on show: 0 parent list, 1 deleted list.
    int listOnShow() const { return list1[1]->isVisibleTo(this) ? 1 : 0; }

    // The quick list, which comes as a window of its own: shown after a held right button or Esc,
    // hidden again after 20 further ticks.
    std::function<void()> onShowQuickList;
    std::function<void()> onHideQuickList;
    // A press held on the postal-code list: that window begins its own drag.
    std::function<void()> onPostalDrag;
    // Runs a drag; by default QDrag::exec, which returns when the drag has ended. Tests replace it to see
    // the drag and drop it where they want.
    std::function<Qt::DropAction(QDrag&)> execDrag;

    // Controls, by the names of the designed form.
    std::array<QListWidget*, 2> list1{};     // 0 parent list, 1 deleted list
    std::array<QPushButton*, 2> command1{};  // 0 the switch, 1 "終"

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeBesideMain();
    void showList(int which);
    // The window opens on the parent list, or on the deleted list with the switch disabled when the
    // parent list is empty. keepChoice keeps the list the user switched to while both can be shown.
    void chooseList(bool keepChoice);
    void switchClicked();
    void pressTick();
    void beginListDrag();
    void showRecordNumber(int which);
    int indexOf(QObject* watched) const;
    bool dragEvent(int which, QEvent* event);
    bool dropOnList(int which, const QMimeData* mime);

    MainWindow& win_;
    AddressBook& ab_;
    std::array<std::unique_ptr<QtListBox>, 2> lists_;
    QTimer timer1_;
    bool shownOnce_ = false;
};

}  // namespace kb
