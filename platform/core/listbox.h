// The list boxes the data code fills and reads: entry text (CP932 bytes) and a 16-bit data value per
// entry, a current entry and an extended multiple selection. PlainListBox keeps it all in memory.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kb {

// Most indices one read of the selection returns.
inline constexpr int kMaxSelection = 10000;

// One entry as the data code hands it to a list: its text (CP932 bytes) and its data value.
struct ListEntry {
    QByteArray text;
    int16_t data = 0;
};

class ListBox {
  public:
    virtual ~ListBox() = default;
    virtual int count() const = 0;
    virtual QByteArray text(int i) const = 0;
    virtual int16_t data(int i) const = 0;
    // Inserts before index i; i below 0 or at or beyond count() appends.
    virtual void insert(int i, const QByteArray& text, int16_t data) = 0;
    virtual void remove(int i) = 0;
    virtual void setText(int i, const QByteArray& text) = 0;
    virtual void clear() = 0;
    // The focus entry, -1 when none.
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int i) = 0;
    virtual bool isSelected(int i) const = 0;
    virtual void setSelected(int i, bool on) = 0;
    // Entries first to last (inclusive), as one change of the selection where the list can do that.
    virtual void setRangeSelected(int first, int last, bool on);
    virtual void setAllSelected(bool on) = 0;
    // Ascending indices of the selected entries, at most max of them.
    virtual std::vector<int> selectedIndices(int max = kMaxSelection) const = 0;
    // Scrolls the list so that entry i is its top visible line (as far as the list can scroll), and
    // the index of that top line (-1 when the list is empty).
    virtual void scrollToTop(int i) = 0;
    virtual int topIndex() const = 0;

    void append(const QByteArray& text, int16_t data) { insert(-1, text, data); }
    // Inserts the entries in order before index i (i below 0 or at or beyond count() appends), as one
    // change of the list where the list can do that.
    virtual void insertMany(int i, const std::vector<ListEntry>& entries);
    void appendMany(const std::vector<ListEntry>& entries) { insertMany(-1, entries); }
    // Removes the entries at the indices (in any order; repeats and indices of no entry are left out)
    // as removing them one at a time from the highest down would, in as few changes of the list as the
    // list can make: the same entries stay, and the same one ends current.
    virtual void removeMany(std::vector<int> indices);
    // Index of the first entry whose data is value, -1 when none.
    int indexOfData(int16_t value) const;
};

// Entries gathered for one list and handed to it by appendMany, so that a long fill changes the list
// once per batch rather than once per entry.
class ListBatch {
  public:
    explicit ListBatch(ListBox& list) : list_(list) {}
    ListBatch(const ListBatch&) = delete;
    ListBatch& operator=(const ListBatch&) = delete;
    ~ListBatch() { flush(); }

    void add(QByteArray text, int16_t data) { entries_.push_back({std::move(text), data}); }
    // Hands the gathered entries to the list.
    void flush();

  private:
    ListBox& list_;
    std::vector<ListEntry> entries_;
};

class PlainListBox final : public ListBox {
  public:
    int count() const override { return int(entries_.size()); }
    QByteArray text(int i) const override { return valid(i) ? entries_[size_t(i)].text : QByteArray(); }
    int16_t data(int i) const override { return valid(i) ? entries_[size_t(i)].data : int16_t(0); }
    void insert(int i, const QByteArray& text, int16_t data) override;
    void insertMany(int i, const std::vector<ListEntry>& entries) override;
    void remove(int i) override;
    void setText(int i, const QByteArray& text) override {
        if (valid(i)) entries_[size_t(i)].text = text;
    }
    void clear() override {
        entries_.clear();
        current_ = -1;
    }
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int i) override { current_ = valid(i) ? i : -1; }
    bool isSelected(int i) const override { return valid(i) && entries_[size_t(i)].selected; }
    void setSelected(int i, bool on) override {
        if (valid(i)) entries_[size_t(i)].selected = on;
    }
    void setAllSelected(bool on) override {
        for (auto& e : entries_) e.selected = on;
    }
    std::vector<int> selectedIndices(int max = kMaxSelection) const override;
    void scrollToTop(int i) override {
        if (valid(i)) top_ = i;
    }
    int topIndex() const override { return count() == 0 ? -1 : std::min(top_, count() - 1); }

  private:
    struct Entry {
        QByteArray text;
        int16_t data;
        bool selected = false;
    };
    bool valid(int i) const { return i >= 0 && i < count(); }
    std::vector<Entry> entries_;
    int current_ = -1;
    int top_ = 0;
};

}  // namespace kb
