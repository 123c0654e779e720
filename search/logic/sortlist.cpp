#include "sortlist.h"


#include <algorithm>

namespace kb {

QByteArray sortkey(const AddressRecord& rec, int key) {
    switch (key) {
        case KeyAddress:
            return displayform(rec.addr, ListForm);
        case KeyName:
            return displayform(rec.name, ListForm);
        case KeyDate:
            return rtrimBlanks(rec.lastchange);
        default:
            return {};
    }
}

bool comparemembers(const SortItem& a, const SortItem& b) {
    // QByteArray compares as unsigned bytes: plain code order, lead bytes 81-FC after ASCII.
    const int c = a.key.compare(b.key);
    return c != 0 ? c > 0 : a.record > b.record;
}

namespace {

bool isMemberList(const AddressBook& ab, const ListBox& list) {
    return &list == ab.mainlist || &list == ab.parentlist || &list == ab.deletedlist;
}

// One entry of the refilled list: its record number, the sort key and the entry text, read once.
struct Entry {
    SortItem item;
    QByteArray text;
};

}  // namespace

bool sortlist(AddressBook& ab, ListBox& list, int key, int mode, const ListHooks& hooks) {
    if (!isMemberList(ab, list) || ab.busy) return false;
    const int n = list.count();
    if (mode < 10 && n <= 1) return false;
    // The list's record numbers, and where each record stands in it (record numbers are 1 to 32767).
    std::vector<int16_t> inList(static_cast<size_t>(n));
    std::vector<int> listIndex(size_t(kMaxRecords) + 1, -1);
    for (int i = 0; i < n; ++i) {
        const int16_t r = list.data(i);
        inList[size_t(i)] = r;
        if (r >= 1) listIndex[size_t(r)] = i;
    }
    // The snapshot modes trust orderbuf only while it still holds the list's members; otherwise a refill
    // would drop or repeat members.
    bool fromList = mode < 10 || ab.ordercount() != n;
    for (int i = 0; i < n && !fromList; ++i) {
        const int16_t r = ab.orderbuf[size_t(i)];
        fromList = r < 1 || listIndex[size_t(r)] < 0;
    }
    if (fromList) ab.orderbuf = std::move(inList);
    if (hooks.waitPointer) hooks.waitPointer(true);
    ab.busy = true;

    const int current = list.currentIndex();
    const int16_t remembered = current >= 0 ? list.data(current) : int16_t(0);
    const bool mainList = &list == ab.mainlist;
    const bool byRecord = key != KeyAddress && key != KeyName && key != KeyDate;

    // Each record is read once, for its key and its entry text, and only the fields those need; an
    // unreadable one keeps its old text.
    const bool wholeRecord = key == KeyDate, withAddr = key == KeyAddress || !mainList;
    // The records are read in the order they lie in the file (a record number's entries in list order),
    // which reads the file front to back rather than jumping about in it; each entry keeps its place.
    const auto slot = [&ab](int i) { return size_t(std::clamp<int>(ab.orderbuf[size_t(i)], 0, kMaxRecords)); };
    std::vector<int> firstOf(size_t(kMaxRecords) + 2, 0);
    for (int i = 0; i < n; ++i) ++firstOf[slot(i) + 1];
    for (size_t r = 1; r < firstOf.size(); ++r) firstOf[r] += firstOf[r - 1];
    std::vector<int> readOrder(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) readOrder[size_t(firstOf[slot(i)]++)] = i;
    std::vector<Entry> entries(static_cast<size_t>(n));
    AddressRecord rec;
    for (const int i : readOrder) {
        Entry& e = entries[size_t(i)];
        e.item.record = ab.orderbuf[size_t(i)];
        if (wholeRecord ? ab.readRecord(e.item.record, rec) : ab.readEntryFields(e.item.record, rec, withAddr)) {
            if (!byRecord) e.item.key = sortkey(rec, key);
            // In the main list the name is both the entry text and the name key.
            e.text = !mainList ? sideEntryText(rec) : key == KeyName ? e.item.key : mainEntryText(rec);
        } else {
            const int16_t r = e.item.record;
            e.text = r >= 1 ? list.text(listIndex[size_t(r)]) : list.text(i);
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return comparemembers(b.item, a.item); });
    if (mode % 10 == 1) std::reverse(entries.begin(), entries.end());

    // The list is refilled in one insert, as a load fills it: one change of the list, not one per entry.
    std::vector<ListEntry> refill;
    refill.reserve(size_t(n));
    int newCurrent = 0;
    for (int i = 0; i < n; ++i) {
        Entry& e = entries[size_t(i)];
        ab.orderbuf[size_t(i)] = e.item.record;
        if (current >= 0 && e.item.record == remembered) newCurrent = i;
        refill.push_back({std::move(e.text), e.item.record});
    }
    list.clear();
    list.appendMany(refill);
    ab.busy = false;

    list.setAllSelected(false);
    if (n > 0) {
        list.setCurrentIndex(newCurrent);
        list.setSelected(newCurrent, true);
    }
    readselection(ab, list);
    if (hooks.shown) hooks.shown(list);
    if (hooks.waitPointer) hooks.waitPointer(false);
    if (hooks.focus) hooks.focus(list);
    return true;
}

}  // namespace kb
