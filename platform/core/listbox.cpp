#include "listbox.h"

namespace kb {

int ListBox::indexOfData(int16_t value) const {
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (data(i) == value) return i;
    return -1;
}

void ListBox::appendMany(const std::vector<ListEntry>& entries) {
    for (const ListEntry& e : entries) append(e.text, e.data);
}

void ListBatch::flush() {
    if (entries_.empty()) return;
    list_.appendMany(entries_);
    entries_.clear();
}

void PlainListBox::appendMany(const std::vector<ListEntry>& entries) {
    entries_.reserve(entries_.size() + entries.size());
    for (const ListEntry& e : entries) entries_.push_back({e.text, e.data});
}

void PlainListBox::insert(int i, const QByteArray& text, int16_t data) {
    if (i < 0 || i >= count()) {
        entries_.push_back({text, data});
        return;
    }
    entries_.insert(entries_.begin() + i, Entry{text, data});
    if (current_ >= i) ++current_;
}

void PlainListBox::remove(int i) {
    if (!valid(i)) return;
    entries_.erase(entries_.begin() + i);
    if (current_ == i)
        current_ = i < count() ? i : count() - 1;
    else if (current_ > i)
        --current_;
}

std::vector<int> PlainListBox::selectedIndices(int max) const {
    std::vector<int> out;
    for (int i = 0; i < count() && int(out.size()) < max; ++i)
        if (entries_[size_t(i)].selected) out.push_back(i);
    return out;
}

}  // namespace kb
