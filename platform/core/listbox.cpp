/*
 * Bulk edits in the base class break down into single inserts and removes, which a list may
 * override with one change. ListBatch gathers entries and flushes them through appendMany into
 * insertMany. PlainListBox keeps its entries in a vector and shifts the current index when entries
 * before it come or go.
 */
#include "listbox.h"

#include <algorithm>
#include <functional>

namespace kb {

int ListBox::indexOfData(int16_t value) const {
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (data(i) == value) return i;
    return -1;
}

void ListBox::insertMany(int i, const std::vector<ListEntry>& entries) {
    int at = (i < 0 || i >= count()) ? count() : i;
    for (const ListEntry& e : entries) insert(at++, e.text, e.data);
}

void ListBox::removeMany(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Going from the highest index down keeps the remaining indices valid: removing 5 does not
    // move entry 2.
    for (const int i : indices) remove(i);
}

void ListBox::setRangeSelected(int first, int last, bool on) {
    for (int i = std::max(first, 0); i <= last && i < count(); ++i) setSelected(i, on);
}

void ListBatch::flush() {
    if (entries_.empty()) return;
    list_.appendMany(entries_);
    entries_.clear();
}

void PlainListBox::insertMany(int i, const std::vector<ListEntry>& entries) {
    const bool append = i < 0 || i >= count();
    std::vector<Entry> added;
    added.reserve(entries.size());
    for (const ListEntry& e : entries) added.push_back({e.text, e.data});
    entries_.insert(append ? entries_.end() : entries_.begin() + i, added.begin(), added.end());
    // With current 3, inserting two entries at 1 makes it 5, so the same entry stays current.
    if (!append && current_ >= i) current_ += int(added.size());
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
    // The entry after a removed current one takes its place, else the new last one; an emptied
    // list gives -1.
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
