#include "qtlistbox.h"

#include "platform/core/cp932.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

namespace kb {

namespace {
// One form per entry: the shown text and the data value, the text's bytes being what the shown text
// encodes to. Only bytes that do not come back from their decoded text (bytes the codec cannot decode,
// a character with two codes) are kept beside it, with the data value.
QVariant entryValue(const QString& shown, const QByteArray& text, int16_t data) {
    if (cp932::encodesBack(shown, text)) return QVariant(int(data));
    return QVariant::fromValue(ListEntry{text, data});
}

QListWidgetItem* makeItem(const QByteArray& text, int16_t data) {
    auto* item = new QListWidgetItem(cp932::decode(text));
    item->setData(QtListBox::EntryRole, entryValue(item->text(), text, data));
    return item;
}

// Entries as wide as the list, however long their text: the list then has nothing to scroll sideways,
// and a long entry is cut at the list's edge, whichever entry the uniform item size is taken from.
class ListWidthDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};
}  // namespace

QtListBox::QtListBox(QListWidget* widget) : widget_(widget) {
    widget_->setUniformItemSizes(true);
    widget_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // As a classic list box: no horizontal scroll bar, long entries cut (not elided) at the edge.
    widget_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widget_->setTextElideMode(Qt::ElideNone);
    widget_->setItemDelegate(new ListWidthDelegate(widget_));
}

int16_t QtListBox::data(int i) const {
    if (!valid(i)) return 0;
    const QVariant value = widget_->item(i)->data(EntryRole);
    if (value.metaType() == QMetaType::fromType<ListEntry>()) return value.value<ListEntry>().data;
    return int16_t(value.toInt());
}

ListEntry QtListBox::entry(int i) const {
    if (!valid(i)) return {};
    const QListWidgetItem* item = widget_->item(i);
    const QVariant value = item->data(EntryRole);
    if (value.metaType() == QMetaType::fromType<ListEntry>()) return value.value<ListEntry>();
    return {cp932::encode(item->text()), int16_t(value.toInt())};
}

void QtListBox::insert(int i, const QByteArray& text, int16_t data) {
    if (valid(i))
        widget_->insertItem(i, makeItem(text, data));
    else
        widget_->addItem(makeItem(text, data));
}

void QtListBox::insertMany(int i, const std::vector<ListEntry>& entries) {
    if (entries.empty()) return;
    QStringList labels;
    labels.reserve(qsizetype(entries.size()));
    for (const ListEntry& e : entries) labels << cp932::decode(e.text);
    const int first = valid(i) ? i : widget_->count();
    widget_->insertItems(first, labels);
    // The roles beside the shown text change nothing a view draws: the model keeps quiet while they
    // are set, rather than reporting each entry on its own.
    const QSignalBlocker quiet(widget_->model());
    for (size_t k = 0; k < entries.size(); ++k) {
        QListWidgetItem* item = widget_->item(first + int(k));
        item->setData(EntryRole, entryValue(labels[qsizetype(k)], entries[k].text, entries[k].data));
    }
}

void QtListBox::remove(int i) {
    if (!valid(i)) return;
    // The widget would move the focus to the entry above a removed current entry; like PlainListBox,
    // the entry that takes its place (the one below) becomes current, else the new last one.
    int current = widget_->currentRow();
    delete widget_->takeItem(i);
    if (current == i)
        current = i < count() ? i : count() - 1;
    else if (current > i)
        --current;
    setCurrentIndex(current);
}

void QtListBox::removeMany(std::vector<int> indices) {
    const int n = count();
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(), [n](int i) { return i < 0 || i >= n; }),
                  indices.end());
    if (indices.empty()) return;
    // Where remove, taking the entries one at a time from the highest down, would leave the current entry.
    int current = widget_->currentRow();
    int left = n;
    for (const int i : indices) {
        --left;
        if (current == i)
            current = i < left ? i : left - 1;
        else if (current > i)
            --current;
    }
    // Removing the highest run first leaves the indices of the lower ones as they were.
    QAbstractItemModel* model = widget_->model();
    for (size_t k = 0; k < indices.size();) {
        size_t end = k + 1;
        while (end < indices.size() && indices[end] == indices[end - 1] - 1) ++end;
        model->removeRows(indices[end - 1], int(end - k));
        k = end;
    }
    setCurrentIndex(current);
}

void QtListBox::setText(int i, const QByteArray& text) {
    if (!valid(i)) return;
    QListWidgetItem* item = widget_->item(i);
    const QString shown = cp932::decode(text);
    item->setData(EntryRole, entryValue(shown, text, data(i)));
    item->setText(shown);
}

void QtListBox::setCurrentIndex(int i) {
    widget_->setCurrentRow(valid(i) ? i : -1, QItemSelectionModel::NoUpdate);
}

bool QtListBox::isSelected(int i) const {
    return valid(i) && widget_->item(i)->isSelected();
}

void QtListBox::setSelected(int i, bool on) {
    if (valid(i)) widget_->item(i)->setSelected(on);
}

void QtListBox::setRangeSelected(int first, int last, bool on) {
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) return;
    const QAbstractItemModel* model = widget_->model();
    widget_->selectionModel()->select(QItemSelection(model->index(first, 0), model->index(last, 0)),
                                      on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void QtListBox::setAllSelected(bool on) {
    if (on)
        widget_->selectAll();
    else
        widget_->clearSelection();
}

std::vector<int> QtListBox::selectedIndices(int max) const {
    std::vector<int> out;
    const QModelIndexList rows = widget_->selectionModel()->selectedRows();
    out.reserve(size_t(rows.size()));
    for (const QModelIndex& index : rows) out.push_back(index.row());
    std::sort(out.begin(), out.end());
    if (max >= 0 && int(out.size()) > max) out.resize(size_t(max));
    return out;
}

void QtListBox::scrollToTop(int i) {
    if (valid(i)) widget_->scrollToItem(widget_->item(i), QAbstractItemView::PositionAtTop);
}

int QtListBox::topIndex() const {
    if (count() == 0) return -1;
    const QModelIndex top = widget_->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

}  // namespace kb
