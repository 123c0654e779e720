#include "qttextbox.h"

#include "platform/core/cp932.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kb {

namespace {

constexpr char16_t kLineSeparator = 0x2028;  // Shift+Enter in the widget: a line end inside a block

// The bytes of one character as the document holds it (a base character with its combining marks).
QByteArray encodeCharacter(QStringView c) {
    if (c.size() == 1) {
        const char16_t u = c.front().unicode();
        if (u < 0x80) return QByteArray(1, char(u));
        if (u == kLineSeparator) return QByteArrayLiteral("\r\n");
        if (u == QChar::Nbsp) return QByteArrayLiteral(" ");
    }
    return cp932::encode(c.toString());
}

// Index of the last element of v that is at most x (v ascending, v[0] <= x).
template <typename V, typename T>
size_t lastAtMost(const V& v, T x) {
    auto it = std::upper_bound(v.begin(), v.end(), x);
    return it == v.begin() ? 0 : size_t(it - v.begin() - 1);
}

// The text encoded at once into bytes, and the byte offset of each of its UTF-16 units' characters
// (and of the end) when every unit is one CP932 character, encoded as encodeCharacter encodes it alone;
// else nothing (and bytes as they came out). Line separators and no-break spaces, which the box's
// characters encode in a way of their own, and surrogates are never taken.
std::vector<int> unitBytes(const QString& text, QByteArray& bytes) {
    for (const QChar c : text)
        if (c == QChar(kLineSeparator) || c == QChar::Nbsp || c.isSurrogate()) return {};
    int replaced = 0;
    bytes = cp932::encode(text, &replaced);
    if (replaced != 0) return {};
    std::vector<int> at;
    at.reserve(size_t(text.size()) + 1);
    int pos = 0;
    for (const QChar c : text) {
        if (pos >= bytes.size()) return {};
        const int length = cp932::charLength(bytes, pos);
        if (c.unicode() < 0x80 && (length != 1 || uchar(bytes[pos]) != c.unicode())) return {};
        at.push_back(pos);
        pos += length;
    }
    if (pos != bytes.size()) return {};
    at.push_back(pos);
    return at;
}

}  // namespace

QtTextBox::QtTextBox(QPlainTextEdit* edit, QString tag) : edit_(edit), tag_(std::move(tag)) {
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

const std::vector<QtTextBox::Block>& QtTextBox::blocks() const {
    QTextDocument* doc = edit_->document();
    QString raw = doc->toRawText();
    if (!blocks_.empty() && raw == raw_) return blocks_;
    raw_ = std::move(raw);
    blocks_.clear();
    int byte = 0;
    for (QTextBlock tb = doc->begin(); tb.isValid(); tb = tb.next()) {
        Block b = blockOf(tb.text(), tb.position(), byte);
        byte += int(b.bytes.size()) + 2;
        blocks_.push_back(std::move(b));
    }
    text_.clear();
    for (const Block& b : blocks_) {
        if (b.byteStart > 0) text_ += "\r\n";
        text_ += b.bytes;
    }
    return blocks_;
}

QtTextBox::Block QtTextBox::blockOf(QString text, int position, int byteStart) {
    Block b;
    b.position = position;
    b.byteStart = byteStart;
    b.text = std::move(text);
    // Characters are grapheme clusters, the units the cursor and the line breaks move by; each is
    // encoded alone, so a byte offset always falls on a character of the document.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, b.text);
    for (int from = 0; from < b.text.size();) {
        b.chars.push_back(from);
        const int to = int(finder.toNextBoundary());
        from = to <= from ? int(b.text.size()) : to;
    }
    b.chars.push_back(int(b.text.size()));
    // Text whose every unit is a CP932 character of its own (all text read from CP932 bytes) is encoded
    // in one go: a character's bytes are then its units' characters, as encoding it alone gives them
    // (checked for the rare character of several units).
    const std::vector<int> units = unitBytes(b.text, b.bytes);
    bool whole = !units.empty();
    for (size_t k = 0; whole && k + 1 < b.chars.size(); ++k) {
        const int from = b.chars[k], to = b.chars[k + 1];
        if (to - from > 1)
            whole = b.bytes.mid(units[size_t(from)], units[size_t(to)] - units[size_t(from)]) ==
                    encodeCharacter(QStringView(b.text).mid(from, to - from));
    }
    if (whole) {
        for (const int c : b.chars) b.charBytes.push_back(units[size_t(c)]);
        return b;
    }
    b.bytes.clear();
    for (size_t k = 0; k + 1 < b.chars.size(); ++k) {
        b.charBytes.push_back(int(b.bytes.size()));
        b.bytes += encodeCharacter(QStringView(b.text).mid(b.chars[k], b.chars[k + 1] - b.chars[k]));
    }
    b.charBytes.push_back(int(b.bytes.size()));
    return b;
}

QByteArray QtTextBox::wrapped(const QByteArray& text) const {
    layOutHidden();
    // The box's document lays out every block in its own font and text option, each line at the width
    // its first block's lines were given: the same layout, made here for the new text's blocks.
    QTextDocument* doc = edit_->document();
    QTextBlock first = doc->begin();
    doc->documentLayout()->blockBoundingRect(first);
    const QTextLayout* firstLayout = first.layout();
    const qreal width =
        firstLayout && firstLayout->lineCount() > 0 ? firstLayout->lineAt(0).width() : qreal(INT_MAX);
    const QTextOption option = doc->defaultTextOption();
    const QFont font = doc->defaultFont();

    QString t = cp932::decode(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QByteArray out;
    bool firstLine = true;
    for (const QString& blockText : t.split(u'\n')) {
        const Block b = blockOf(blockText, 0, 0);
        if (surelyOneLine(b.text, font, width)) {
            if (!firstLine) out += "\r\n";
            firstLine = false;
            out += b.bytes;
            continue;
        }
        QTextLayout layout(b.text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            const int from = line.textStart();
            const int to = std::min(from + line.textLength(), int(b.text.size()));
            const int start = b.charBytes[lastAtMost(b.chars, from)];
            const int end = b.charBytes[lastAtMost(b.chars, to)];
            if (!firstLine) out += "\r\n";
            firstLine = false;
            out += b.bytes.mid(start, end - start);
        }
        layout.endLayout();
        if (lines == 0) {  // a block without a line is one line, as the box counts it
            if (!firstLine) out += "\r\n";
            firstLine = false;
            out += b.bytes;
        }
    }
    return out;
}

bool QtTextBox::surelyOneLine(const QString& text, const QFont& font, qreal width) const {
    // A line breaks only where its glyphs' advances, and the last glyph's overhang past its advance,
    // pass the width. Without laying the text out that is sure not to happen when the font draws every
    // character itself (no fallback face with advances of its own), none is a tab, a control or a line
    // end, the font adds no spacing of its own, and the glyphs' own advances (a pixel more each for
    // rounding and kerning, an em more for the overhang) stay within the width.
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD || u == kLineSeparator || u == 0x2029 ||
            u == 0xFFFC || (c.isSurrogate() && !QStringView(text).isValidUtf16()))
            return false;
    }
    if (!widest_.raw.isValid() || widest_.font != font) {
        widest_.font = font;
        widest_.raw = QRawFont::fromFont(font);
    }
    const QRawFont& raw = widest_.raw;
    if (!raw.isValid()) return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) return false;
    qreal total = raw.pixelSize();
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) total += std::abs(advance.x()) + 1;
    return total <= width;
}

QByteArray QtTextBox::text() const {
    blocks();
    return text_;
}

void QtTextBox::setText(const QByteArray& text) {
    QString t = cp932::decode(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    edit_->setPlainText(t);
}

int QtTextBox::byteOfPosition(int position) const {
    const auto& all = blocks();
    position = std::max(position, 0);
    const Block& b =
        *std::find_if(all.rbegin(), all.rend(), [&](const Block& x) { return x.position <= position; });
    const int local = std::clamp(position - b.position, 0, int(b.text.size()));
    return b.byteStart + b.charBytes[lastAtMost(b.chars, local)];
}

int QtTextBox::positionOfByte(int byte) const {
    const auto& all = blocks();
    byte = std::max(byte, 0);
    const Block& b =
        *std::find_if(all.rbegin(), all.rend(), [&](const Block& x) { return x.byteStart <= byte; });
    const int local = byte - b.byteStart;
    if (local >= int(b.bytes.size())) return b.position + int(b.text.size());
    return b.position + b.chars[lastAtMost(b.charBytes, local)];
}

void QtTextBox::layOutHidden() const {
    // A widget that is not on the screen gets its resize events only when shown. Until then the
    // viewport keeps a default size and the document is laid out without a width (every typed line one
    // line). The events are sent here as showing would send them: the box first, which sizes its
    // viewport, then the viewport, whose resize gives the document the width it wraps at.
    for (QWidget* w : {static_cast<QWidget*>(edit_), edit_->viewport()}) {
        if (!w->testAttribute(Qt::WA_PendingResizeEvent)) continue;
        QResizeEvent resize(w->size(), QSize());
        QCoreApplication::sendEvent(w, &resize);
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}

std::vector<QtTextBox::Line> QtTextBox::lines() const {
    layOutHidden();
    const auto& all = blocks();
    QAbstractTextDocumentLayout* layout = edit_->document()->documentLayout();
    std::vector<Line> out;
    size_t k = 0;
    for (QTextBlock tb = edit_->document()->begin(); tb.isValid() && k < all.size(); tb = tb.next(), ++k) {
        const Block& b = all[k];
        // The layout is made lazily, block by block: asking for the block's rectangle makes it.
        layout->blockBoundingRect(tb);
        const QTextLayout* tl = tb.layout();
        const int n = tl ? tl->lineCount() : 0;
        if (n == 0) {  // not laid out: the block is one line
            out.push_back({b.byteStart, int(b.bytes.size())});
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const QTextLine line = tl->lineAt(j);
            const int from = line.textStart();
            int to = std::min(from + line.textLength(), int(b.text.size()));
            if (to > from && b.text.at(to - 1) == QChar(kLineSeparator))
                --to;  // the line end is not line text
            const int start = b.charBytes[lastAtMost(b.chars, from)];
            const int end = b.charBytes[lastAtMost(b.chars, to)];
            out.push_back({b.byteStart + start, end - start});
        }
    }
    return out;
}

int QtTextBox::lineIndex(const std::vector<Line>& all, int offset) const {
    if (offset < 0) offset = selectionStart();
    int line = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].start <= offset) line = int(i);
    return line;
}

int QtTextBox::lineCount() const {
    return int(lines().size());
}

int QtTextBox::lineStart(int line) const {
    const auto all = lines();
    if (line < 0 || line >= int(all.size())) return -1;
    return all[size_t(line)].start;
}

int QtTextBox::lineLength(int offset) const {
    const auto all = lines();
    return all.empty() ? 0 : all[size_t(lineIndex(all, offset))].length;
}

int QtTextBox::lineOfOffset(int offset) const {
    return lineIndex(lines(), offset);
}

int QtTextBox::selectionStart() const {
    return byteOfPosition(edit_->textCursor().selectionStart());
}

int QtTextBox::selectionLength() const {
    const QTextCursor c = edit_->textCursor();
    return byteOfPosition(c.selectionEnd()) - byteOfPosition(c.selectionStart());
}

void QtTextBox::setSelection(int start, int length) {
    const int total = int(text().size());
    const int s = std::clamp(start, 0, total);
    const int e = std::clamp(s + std::max(length, 0), s, total);
    QTextCursor c = edit_->textCursor();
    c.setPosition(positionOfByte(s));
    c.setPosition(positionOfByte(e), QTextCursor::KeepAnchor);
    edit_->setTextCursor(c);
}

void QtTextBox::replaceSelection(const QByteArray& text) {
    QString t = cp932::decode(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QTextCursor c = edit_->textCursor();
    c.insertText(t);
    edit_->setTextCursor(c);
}

int QtTextBox::textWidth(const QByteArray& text) const {
    // Rounded up, so a text this says fits does fit the layout, which measures in fractions of a pixel.
    const QFontMetricsF fm(edit_->font(), edit_->viewport());
    return int(std::ceil(fm.horizontalAdvance(cp932::decode(text))));
}

int QtTextBox::boxWidth() const {
    layOutHidden();
    // What the document layout wraps at: the viewport's width less the document margin on both sides.
    return int(std::floor(edit_->viewport()->width() - 2 * edit_->document()->documentMargin()));
}

FontSpec QtTextBox::font() const {
    const QFont f = edit_->font();
    return FontSpec{f.family(), f.pointSizeF(), f.bold()};
}

void QtTextBox::setFont(const FontSpec& wanted) {
    QFont f = edit_->font();
    if (!wanted.family.isEmpty()) f.setFamilies({wanted.family});
    if (wanted.size > 0) f.setPointSizeF(wanted.size);
    f.setBold(wanted.bold);
    edit_->setFont(f);
}

}  // namespace kb
