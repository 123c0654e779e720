// A list box of text lines for long read-mostly lists (the postal-code list, some 150,000 entries): the
// lines stay CP932 bytes in one buffer, found by their offsets, behind a list view, and are decoded only
// when the view draws them, so the whole file goes into the list at once, without an object per line.
// Single selection; the 16-bit data value of every entry is 0.
#pragma once

#include "platform/core/listbox.h"

#include <QAbstractListModel>
#include <QListView>

#include <vector>

namespace kb {

class LineListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(lines_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    // A row's index without the general checks through rowCount and columnCount: the view asks for
    // the index of every line each time it lays the list out.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
        return column == 0 && row >= 0 && size_t(row) < lines_.size() && !parent.isValid() ? createIndex(row, 0)
                                                                                            : QModelIndex();
    }

    // Line i, as bytes of its own; i must be a row.
    QByteArray line(int i) const {
        const Span& s = lines_[size_t(i)];
        return QByteArray(bytes_.constData() + s.offset, s.length);
    }
    // Line i seen in place, valid until the lines change; i must be a row.
    QByteArrayView lineView(int i) const {
        const Span& s = lines_[size_t(i)];
        return QByteArrayView(bytes_.constData() + s.offset, s.length);
    }
    void setLines(const std::vector<QByteArray>& lines);
    // Every line of text at once: a line ends at CR LF or a lone LF, and a last line without one counts.
    // A line longer than maxLine bytes (when maxLine is 0 or more) keeps its beginning, cut at a CP932
    // character boundary; returns how many lines were cut.
    int setText(QByteArray text, qsizetype maxLine = -1);
    void insertLine(int i, const QByteArray& line);
    void removeLine(int i);
    void setLine(int i, const QByteArray& line);

  private:
    struct Span {
        qsizetype offset;
        qsizetype length;
    };
    // A line put in later goes at the end of the buffer.
    Span append(const QByteArray& line);

    QByteArray bytes_;
    std::vector<Span> lines_;
};

class QtLineListBox final : public ListBox {
  public:
    // Sets the view up (uniform item sizes, single selection) with a model of its own.
    explicit QtLineListBox(QListView* view);

    int count() const override { return model_->rowCount(); }
    QByteArray text(int i) const override { return valid(i) ? model_->line(i) : QByteArray(); }
    int16_t data(int) const override { return 0; }
    void insert(int i, const QByteArray& text, int16_t data) override;
    void remove(int i) override;
    void setText(int i, const QByteArray& text) override;
    void clear() override { model_->setLines({}); }
    int currentIndex() const override;
    void setCurrentIndex(int i) override;
    bool isSelected(int i) const override;
    // Single selection: selecting an entry unselects the others.
    void setSelected(int i, bool on) override;
    void setAllSelected(bool on) override;
    std::vector<int> selectedIndices(int max = kMaxSelection) const override;
    void scrollToTop(int i) override;
    int topIndex() const override;

    // Replace every entry at once: with the lines given, or with the lines of text (see LineListModel;
    // lines longer than maxLine bytes are cut, and counted in the result).
    void setLines(const std::vector<QByteArray>& lines) { model_->setLines(lines); }
    int setLinesOf(QByteArray text, qsizetype maxLine = -1) { return model_->setText(std::move(text), maxLine); }
    // Line i seen in place (valid until the entries change); i must be an entry.
    QByteArrayView lineView(int i) const { return model_->lineView(i); }
    QListView* view() const { return view_; }

  private:
    bool valid(int i) const { return i >= 0 && i < count(); }
    QListView* view_;
    LineListModel* model_;
};

}  // namespace kb
