// The postal-code list (form YLIST, caption "〒リスト"): every line of the postal-code file "yubin.dat",
// read once per run on the first activation, and the look-up of the key taken from the card. An entry
// chosen by a double-click, Enter or a drag onto an edit box puts its address on a new line of that box.
#pragma once

#include "data/addressbook.h"
#include "platform/qt/qtlinelist.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QDrag;

namespace kb {

class MainWindow;
class PlistWindow;

class YlistWindow : public QWidget {
    Q_OBJECT
  public:
    // inidir: the program's directory, where the postal-code file is looked for first. The window is
    // placed to the left of the main window, inside the screen.
    YlistWindow(MainWindow& win, AddressBook& ab, PlistWindow& plist, QString inidir);
    ~YlistWindow() override;

    QtLineListBox& list() { return *list_; }

    // Shows the window for the key in findtext; its activation looks the key up.
    void showList();
    // What every activation does: the file read when the list is empty (false when it cannot be), the
    // list noted as the last list, and the look-up of findtext from the top.
    bool activated();
    // F3 (direction 1) and Shift+F3 (-1): the next entry down or up that holds findtext.
    void findNext(int direction);
    // Double-click or Enter: the current entry into lasttext, which gets the focus; the window hides.
    void insertEntry();
    // How many times the file was read.
    int loads() const { return loads_; }

    // "検索": the find box over this list, with the key as its text.
    std::function<void(const QString& text)> onFind;
    // Runs a drag; by default QDrag::exec. Tests replace it to drop the drag where they want.
    std::function<Qt::DropAction(QDrag&)> execDrag;

    // Controls, by the names of the designed form.
    std::array<QPushButton*, 2> command1{};  // 0 "終了", 1 "検索"
    QListView* list1 = nullptr;
    std::array<QLabel*, 2> image1{};  // drag icons: 0 no drop, 1 drop allowed

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool load();
    void beginDrag();
    // The window's width for a list that shows textWidth pixels of an entry beside its scroll bar.
    int listWidthFor(int textWidth) const;
    // The screen's available area, where the window stays.
    QRect room() const;
    void place();
    // Widens the window to the longest entry, as far as the screen allows.
    void fitToEntries();

    MainWindow& win_;
    AddressBook& ab_;
    PlistWindow& plist_;
    QString inidir_;
    std::unique_ptr<QtLineListBox> list_;
    int loads_ = 0;
};

}  // namespace kb
