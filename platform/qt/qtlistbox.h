// The list box interface over a QListWidget: each entry shows the decoded text and keeps its 16-bit data
// value in one item role; text() returns exactly the bytes that were inserted, encoded again from the
// shown text, or, for the few bytes that do not come back that way (bytes the codec cannot decode, a
// character with two codes), kept beside the data value.
#pragma once

#include "platform/core/listbox.h"

#include <QListWidget>

namespace kb {

class QtListBox final : public ListBox {
  public:
    // The item data role of an entry's data value (with its bytes, where they are kept): one role
    // rather than two halves the cost of filling a list (each role set on an item is an entry of its
    // own in the item).
    static constexpr int EntryRole = Qt::UserRole;

    // Sets the widget up for member lists: uniform item sizes (filling is several times faster),
    // extended multiple selection, and no horizontal scroll bar (entries as wide as the list, a long
    // one cut at its edge). The widget stays owned by its parent.
    explicit QtListBox(QListWidget* widget);

    int count() const override { return widget_->count(); }
    QByteArray text(int i) const override { return entry(i).text; }
    int16_t data(int i) const override;
    void insert(int i, const QByteArray& text, int16_t data) override;
    // All the entries in one insert of the widget's model.
    void insertMany(int i, const std::vector<ListEntry>& entries) override;
    void remove(int i) override;
    // Each run of neighbouring entries in one removal from the widget's model.
    void removeMany(std::vector<int> indices) override;
    void setText(int i, const QByteArray& text) override;
    void clear() override { widget_->clear(); }
    int currentIndex() const override { return widget_->currentRow(); }
    // Moves the focus entry only; the selection is left as it is.
    void setCurrentIndex(int i) override;
    bool isSelected(int i) const override;
    void setSelected(int i, bool on) override;
    // One range of the selection model: selecting entries one by one adds a range each, and every
    // further change of the selection then costs more.
    void setRangeSelected(int first, int last, bool on) override;
    void setAllSelected(bool on) override;
    std::vector<int> selectedIndices(int max = kMaxSelection) const override;
    void scrollToTop(int i) override;
    int topIndex() const override;

    QListWidget* widget() const { return widget_; }

  private:
    ListEntry entry(int i) const;
    bool valid(int i) const { return i >= 0 && i < widget_->count(); }
    QListWidget* widget_;
};

}  // namespace kb
