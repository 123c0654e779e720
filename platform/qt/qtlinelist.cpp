/*
 * Shows CP932 lines in a list view without a string object per row. The model holds one byte
 * buffer plus a span of offset and length for each line, and decodes a row only when the view asks
 * for it. The box class turns list operations into model and selection calls, and checks indexes
 * first because the model's edit methods do not.
 */
#include "qtlinelist.h"

#include "platform/core/cp932.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cstring>

namespace kb {

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return cp932::decode(line(index.row()));
    return {};
}

// The offset is read before the append, when the buffer's size is still the new line's start.
// Spans hold offsets, so they survive a reallocation of the buffer. Bytes of removed or replaced
// lines stay there until setLines or setText starts afresh.
LineListModel::Span LineListModel::append(const QByteArray& line) {
    const Span s{bytes_.size(), line.size()};
    bytes_.append(line);
    return s;
}

void LineListModel::setLines(const std::vector<QByteArray>& lines) {
    beginResetModel();
    bytes_.clear();
    lines_.clear();
    lines_.reserve(lines.size());
    for (const QByteArray& line : lines) lines_.push_back(append(line));
    endResetModel();
}

// Takes over the whole text and only records spans in it: "AB\r\nC\n" gives {0, 2} and {4, 1},
// with no empty line after the final newline. Returns how many lines were cut; a negative maxLine
// sets no bound.
int LineListModel::setText(QByteArray text, qsizetype maxLine) {
    beginResetModel();
    bytes_ = std::move(text);
    lines_.clear();
    const char* const begin = bytes_.constData();
    const qsizetype size = bytes_.size();
    // About 35 bytes a line in the postal-code file: one guess saves the vector's regrowth.
    lines_.reserve(size_t(size / 32 + 1));
    qsizetype from = 0;
    int cut = 0;
    while (from < size) {
        const void* nl = std::memchr(begin + from, '\n', size_t(size - from));
        const qsizetype end = nl ? static_cast<const char*>(nl) - begin : size;
        // The end > from test keeps an empty line from looking at the byte before its own start.
        const qsizetype stop = end > from && begin[end - 1] == '\r' ? end - 1 : end;
        qsizetype length = stop - from;
        if (maxLine >= 0 && length > maxLine) {
            // Cut before the character that would cross the bound: a lead byte keeps its trail byte.
            qsizetype keep = 0;
            // With maxLine 5 and two-byte characters, keep goes 2, 4 and stops, as 6 would pass
            // the bound.
            while (keep < maxLine) {
                const qsizetype next = keep + cp932::charLength(bytes_, int(from + keep));
                if (next > maxLine) break;
                keep = next;
            }
            length = keep;
            ++cut;
        }
        lines_.push_back({from, length});
        from = end + 1;
    }
    endResetModel();
    return cut;
}

void LineListModel::insertLine(int i, const QByteArray& line) {
    // The view relies on the rows changing between the begin and end calls, so the insertion must
    // stay inside the pair.
    beginInsertRows({}, i, i);
    lines_.insert(lines_.begin() + i, append(line));
    endInsertRows();
}

void LineListModel::removeLine(int i) {
    beginRemoveRows({}, i, i);
    lines_.erase(lines_.begin() + i);
    endRemoveRows();
}

void LineListModel::setLine(int i, const QByteArray& line) {
    lines_[size_t(i)] = append(line);
    const QModelIndex at = index(i);
    Q_EMIT dataChanged(at, at);
}

QtLineListBox::QtLineListBox(QListView* view) : view_(view), model_(new LineListModel(view)) {
    view_->setModel(model_);
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
}

void QtLineListBox::insert(int i, const QByteArray& text, int16_t) {
    // An index that is not valid appends the line instead of failing.
    model_->insertLine(valid(i) ? i : count(), text);
}

void QtLineListBox::remove(int i) {
    if (valid(i)) model_->removeLine(i);
}

void QtLineListBox::setText(int i, const QByteArray& text) {
    if (valid(i)) model_->setLine(i, text);
}

// With no current entry the index is invalid and its row is -1.
int QtLineListBox::currentIndex() const {
    return view_->currentIndex().row();
}

void QtLineListBox::setCurrentIndex(int i) {
    // NoUpdate moves the current entry and leaves the selection as it was; an index out of range
    // clears the current entry.
    view_->selectionModel()->setCurrentIndex(valid(i) ? model_->index(i) : QModelIndex(),
                                             QItemSelectionModel::NoUpdate);
}

bool QtLineListBox::isSelected(int i) const {
    return valid(i) && view_->selectionModel()->isSelected(model_->index(i));
}

void QtLineListBox::setSelected(int i, bool on) {
    if (!valid(i)) return;
    // The selection model does not enforce the view's single-selection mode, so ClearAndSelect has
    // to drop the earlier entry.
    view_->selectionModel()->select(model_->index(i),
                                    on ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Deselect);
}

void QtLineListBox::setAllSelected(bool on) {
    // A single-selection list has no "all": selecting keeps at most the current entry.
    view_->selectionModel()->clearSelection();
    if (on && currentIndex() >= 0) setSelected(currentIndex(), true);
}

std::vector<int> QtLineListBox::selectedIndices(int max) const {
    std::vector<int> out;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes()) out.push_back(index.row());
    // The selection model promises no order, so sorting comes before the cut: max then keeps the
    // topmost entries, and a negative max keeps them all.
    std::sort(out.begin(), out.end());
    if (max >= 0 && int(out.size()) > max) out.resize(size_t(max));
    return out;
}

void QtLineListBox::scrollToTop(int i) {
    if (valid(i)) view_->scrollTo(model_->index(i), QAbstractItemView::PositionAtTop);
}

int QtLineListBox::topIndex() const {
    if (count() == 0) return -1;
    // Probes just inside the viewport's corner; if no item lies there, a list with entries reports
    // 0.
    const QModelIndex top = view_->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

}  // namespace kb
