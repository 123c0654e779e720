// A plain window over the open address book: the member list, with the list state written back when
// the window closes.
#pragma once

#include "data/addressbook.h"
#include "platform/qt/qtlistbox.h"
#include "platform/qt/qtseams.h"

#include <QListWidget>
#include <QWidget>

#include <memory>

namespace kb {

class MemberWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MemberWindow(AddressBook& ab, QWidget* parent = nullptr);

    // Opens path through the loader; false when it was not opened.
    bool open(const QString& path, int position);
    QListWidget* memberList() const { return list_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    AddressBook& ab_;
    QListWidget* list_;
    std::unique_ptr<QtListBox> mainlist_;
};

}  // namespace kb
