// The in-memory list box: entries, the current entry and the selection as entries come and go.
#include "platform/core/listbox.h"

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kb;

namespace {

// Entries "a".."e" with data 1..5.
PlainListBox fiveEntries() {
    PlainListBox box;
    for (int i = 0; i < 5; ++i) box.append(QByteArray(1, char('a' + i)), int16_t(i + 1));
    return box;
}

QByteArray texts(const ListBox& box) {
    QByteArray out;
    for (int i = 0; i < box.count(); ++i) out += box.text(i);
    return out;
}

}  // namespace

TEST(PlainListBox, InsertKeepsTheCurrentEntry) {
    PlainListBox box = fiveEntries();
    box.setCurrentIndex(2);  // "c"
    box.insert(2, "x", 9);   // before it
    EXPECT_EQ(texts(box), "abxcde");
    EXPECT_EQ(box.currentIndex(), 3);
    box.insert(5, "y", 9);  // after it
    EXPECT_EQ(box.currentIndex(), 3);
    box.insert(-1, "z", 9);   // appends
    box.insert(100, "w", 9);  // appends
    EXPECT_EQ(texts(box), "abxcdyezw");
    EXPECT_EQ(box.currentIndex(), 3);
    EXPECT_EQ(box.text(box.currentIndex()), "c");
}

TEST(PlainListBox, RemoveMovesTheCurrentEntry) {
    PlainListBox box = fiveEntries();
    box.setCurrentIndex(2);
    box.remove(0);  // before the current entry
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.text(1), "c");
    box.remove(3);  // after it
    EXPECT_EQ(box.currentIndex(), 1);
    box.remove(1);  // the current entry itself: the next one becomes current
    EXPECT_EQ(texts(box), "bd");
    EXPECT_EQ(box.currentIndex(), 1);
    box.remove(1);  // the last entry: the one before it becomes current
    EXPECT_EQ(box.currentIndex(), 0);
    box.remove(0);
    EXPECT_EQ(box.currentIndex(), -1);
    box.remove(0);  // nothing left: ignored
    EXPECT_EQ(box.count(), 0);
}

TEST(PlainListBox, CurrentIndexOutsideTheListIsNone) {
    PlainListBox box = fiveEntries();
    box.setCurrentIndex(5);
    EXPECT_EQ(box.currentIndex(), -1);
    box.setCurrentIndex(4);
    box.clear();
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(PlainListBox, SelectionTravelsWithItsEntries) {
    PlainListBox box = fiveEntries();
    box.setSelected(3, true);
    box.setSelected(1, true);
    box.setSelected(7, true);  // no such entry
    EXPECT_EQ(box.selectedIndices(), (std::vector<int>{1, 3}));
    box.insert(0, "x", 9);
    box.remove(3);  // "c", not selected
    EXPECT_EQ(box.selectedIndices(), (std::vector<int>{2, 3}));
    EXPECT_EQ(box.text(2), "b");
    EXPECT_EQ(box.text(3), "d");
    EXPECT_FALSE(box.isSelected(0));  // a new entry starts unselected
    EXPECT_EQ(box.selectedIndices(1), (std::vector<int>{2}));
    box.setAllSelected(true);
    EXPECT_EQ(box.selectedIndices().size(), 5u);
    box.setAllSelected(false);
    EXPECT_TRUE(box.selectedIndices().empty());
}

TEST(PlainListBox, DataAndTextOfEntries) {
    PlainListBox box = fiveEntries();
    box.setText(1, "B");
    box.setText(9, "Z");  // ignored
    EXPECT_EQ(texts(box), "aBcde");
    EXPECT_EQ(box.indexOfData(4), 3);
    EXPECT_EQ(box.indexOfData(-1), -1);
    EXPECT_EQ(box.data(9), 0);
    EXPECT_EQ(box.text(-1), QByteArray());
}
