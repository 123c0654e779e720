/*
 * Keeps the start and length of each displayed line in two parallel arrays that relayout rebuilds
 * in full after a change of text or width. The line queries only read these arrays, so whatever
 * changes the text must call relayout.
 */
#include "textbox.h"

#include "cp932.h"

namespace kb {

QByteArray TextBox::line(int i) const {
    const int p = lineStart(i);
    if (p < 0) return {};
    return text().mid(p, lineLength(p));
}

void PlainTextBox::setText(const QByteArray& text) {
    text_ = text;
    selStart_ = selLength_ = 0;
    relayout();
}

void PlainTextBox::relayout() {
    starts_.clear();
    lengths_.clear();
    int lineBegin = 0, width = 0, i = 0;
    const int n = int(text_.size());
    // The loop includes i == n so that the last line is stored too: empty text gives one empty
    // line.
    while (i <= n) {
        if (i == n || (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n')) {
            starts_.push_back(lineBegin);
            lengths_.push_back(i - lineBegin);
            if (i == n) break;
            i += 2;
            lineBegin = i;
            width = 0;
            continue;
        }
        const int len = cp932::charLength(text_, i);
        // At width 4, "abcdef" gives starts 0, 4 and lengths 4, 2. The second test keeps a
        // character wider than the box from leaving an empty line before it.
        if (width + len > width_ && i > lineBegin) {
            starts_.push_back(lineBegin);
            lengths_.push_back(i - lineBegin);
            lineBegin = i;
            width = 0;
        }
        width += len;
        i += len;
    }
}

int PlainTextBox::lineStart(int line) const {
    if (line < 0 || line >= lineCount()) return -1;
    return starts_[size_t(line)];
}

int PlainTextBox::lineOfOffset(int offset) const {
    if (offset < 0) offset = selStart_;
    int line = 0;
    for (int i = 0; i < lineCount(); ++i)
        if (starts_[size_t(i)] <= offset) line = i;
    return line;
}

int PlainTextBox::lineLength(int offset) const {
    return lengths_.empty() ? 0 : lengths_[size_t(lineOfOffset(offset < 0 ? selStart_ : offset))];
}

void PlainTextBox::setSelection(int start, int length) {
    // The start is clamped first, because the room left for the length depends on it.
    start = qBound(0, start, int(text_.size()));
    selStart_ = start;
    selLength_ = qBound(0, length, int(text_.size()) - start);
}

void PlainTextBox::replaceSelection(const QByteArray& text) {
    text_.replace(selStart_, selLength_, text);
    selStart_ += int(text.size());
    selLength_ = 0;
    relayout();
}

}  // namespace kb
