// The search and sort dialog (form SEARCH, caption "Search"): looks for a word in the ticked fields of
// the main list's members and steps from match to match, and sorts the main list by the first ticked
// field or puts it back into registration order. Modeless; hidden, never closed, so the ticked fields,
// the order option and the word history last for the program run.
#pragma once

#include "data/addressbook.h"
#include "search/logic/match.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace kb {

class MainWindow;

class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    // Placed at the main window's left edge + 4000 and top edge + 500 twips.
    SearchDialog(MainWindow& win, AddressBook& ab);

    // What becomes of every activation: the snapshot of the main list into orderbuf, or hiding the
    // dialog when the list has fewer than two entries.
    void activated();

    // The first matching position from from to to in steps of step (positions from 1), with the
    // messages for an empty word, no ticked field and no match; 0 when nothing was found.
    int searchmembers(int from, int to, int step);

    // The buttons.
    void fromTop();
    void forwardStep();
    void backwardStep();
    void sortCommand();
    void resetSort();
    void exitDialog();

    SearchFields fields() const;
    QByteArray searchword() const { return searchword_; }
    QString sortordername() const { return sortordername_; }

    // Controls, by the names of the designed form.
    QComboBox* sword = nullptr;
    QPushButton* fromtop = nullptr;
    QPushButton* forward = nullptr;
    QPushButton* backward = nullptr;
    QFrame* frame1 = nullptr;
    std::array<QCheckBox*, 4> searchin{};  // 住所, 名前, コメント, 日付
    QFrame* frame2 = nullptr;
    QPushButton* sortcomm = nullptr;
    std::array<QRadioButton*, 2> sortopt{};  // 昇順, 降順
    QPushButton* resetsort = nullptr;
    QPushButton* sexit = nullptr;

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    // "次" (+1) and "前" (-1): visited matches stay selected, a current entry that does not match is
    // unselected.
    void step(int direction);
    void makeCurrent(int position);

    MainWindow& win_;
    AddressBook& ab_;
    QByteArray searchword_;
    QString sortordername_;
};

}  // namespace kb
