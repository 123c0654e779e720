// None of the bytes the reader looks for (double quote, comma, CR, LF, blank) can be the trail byte of a
// CP932 character (trail bytes are 40-7E and 80-FC), nor a byte inside a UTF-8 sequence, so scanning byte
// by byte never splits a character and never takes part of one for a separator.
#include "csvitems.h"

#include "platform/core/cp932.h"

#include <QString>
#include <QStringDecoder>

#include <cstring>

namespace kb::csv {

namespace {

constexpr qint64 kChunk = 64 * 1024;

// True when bytes hold characters beyond ASCII and all of them are well-formed UTF-8 (a sequence cut
// by the end of the bytes counts as well-formed). Shift-JIS text of any length hardly ever is.
bool looksLikeUtf8(QByteArrayView bytes) {
    bool multi = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int n = c >= 0xC2 && c <= 0xDF   ? 1
                      : c >= 0xE0 && c <= 0xEF ? 2
                      : c >= 0xF0 && c <= 0xF4 ? 3
                                               : -1;
        if (n < 0) return false;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= bytes.size()) return multi;
            if ((uchar(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        multi = true;
        i += n + 1;
    }
    return multi;
}

}  // namespace

QByteArray quoted(const QByteArray& item) {
    QByteArray out;
    out.reserve(item.size() + 2);
    appendQuoted(out, item);
    return out;
}

void appendQuoted(QByteArray& out, QByteArrayView item) {
    // A quote (22) is never the trail byte of a double-byte character (40 and above): the text is
    // copied a run at a time up to each quote, which is doubled.
    out += '"';
    qsizetype from = 0;
    for (;;) {
        const qsizetype q = item.indexOf('"', from);
        if (q < 0) break;
        out.append(item.constData() + from, q + 1 - from);
        out += '"';
        from = q + 1;
    }
    out.append(item.constData() + from, item.size() - from);
    out += '"';
}

void appendLine(QByteArray& out, const QList<QByteArray>& items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        appendQuoted(out, items[i]);
    }
    out += "\r\n";
}

ItemReader::ItemReader(QIODevice& device) : device_(device) {
    while (buf_.size() < 3 && fill()) {
    }
    if (buf_.startsWith("\xEF\xBB\xBF")) {
        utf8_ = true;
        pos_ = 3;
    } else if (buf_.startsWith("\xFF\xFE") || buf_.startsWith("\xFE\xFF")) {
        utf8_ = true;
        utf16_.emplace(buf_.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        buf_ = QString((*utf16_)(QByteArrayView(buf_).sliced(2))).toUtf8();
    } else {
        // Phone and mail services export UTF-8 without the mark: the first chunk tells.
        utf8_ = looksLikeUtf8(buf_);
    }
}

// Appends the next chunk of the device to what is not consumed yet; false when nothing more came.
bool ItemReader::fill() {
    if (atEnd_) return false;
    buf_.remove(0, pos_);
    pos_ = 0;
    const qsizetype kept = buf_.size();
    buf_.resize(kept + kChunk);
    const qint64 n = device_.read(buf_.data() + kept, kChunk);
    buf_.resize(kept + (n > 0 ? n : 0));
    if (n <= 0) {
        failed_ = n < 0;
        atEnd_ = true;
        return false;
    }
    if (utf16_) {
        const QByteArray text = QString((*utf16_)(QByteArrayView(buf_).sliced(kept))).toUtf8();
        buf_.truncate(kept);
        buf_ += text;
        // Half a character only: the next chunk completes it.
        if (text.isEmpty()) return fill();
    }
    return true;
}

inline int ItemReader::peek() {
    if (pos_ >= buf_.size() && !fill()) return -1;
    return uchar(buf_[pos_]);
}

inline int ItemReader::get() {
    if (pos_ >= buf_.size() && !fill()) return -1;
    return uchar(buf_[pos_++]);
}

namespace {

// The bytes that end a quoted item's run (its quote, a line end inside it) and an unquoted item.
struct Stops {
    bool quoted[256] = {};
    bool plain[256] = {};
    constexpr Stops() {
        quoted[uchar('"')] = quoted[uchar('\r')] = quoted[uchar('\n')] = true;
        plain[uchar(',')] = plain[uchar('\r')] = plain[uchar('\n')] = true;
    }
};
constexpr Stops kStops;

}  // namespace

void ItemReader::appendUntil(const bool (&stops)[256]) {
    for (;;) {
        if (pos_ >= buf_.size() && !fill()) return;
        const char* p = buf_.constData() + pos_;
        const char* end = buf_.constData() + buf_.size();
        const char* q = p;
        while (q < end && !stops[uchar(*q)]) ++q;
        line_.append(p, size_t(q - p));
        pos_ += q - p;
        if (q < end) return;
    }
}

void ItemReader::endItem(qsizetype start) {
    if (utf8_) {
        const QByteArrayView raw(line_.data() + start, qsizetype(line_.size()) - start);
        bool ascii = true;
        for (char c : raw) ascii = ascii && uchar(c) < 0x80;
        if (!ascii) {
            int replaced = 0;
            const QByteArray encoded = cp932::encode(QString::fromUtf8(raw), &replaced);
            replaced_ += replaced;
            line_.resize(size_t(start));
            line_.append(encoded.constData(), size_t(encoded.size()));
        }
    }
    spans_.emplace_back(start, qsizetype(line_.size()) - start);
}

ItemReader::Status ItemReader::readLine(QList<QByteArray>& items) {
    const Status s = next();
    items.clear();
    if (s == Line) {
        for (qsizetype i = 0; i < itemCount(); ++i) items.append(item(i).toByteArray());
    }
    return s;
}

ItemReader::Status ItemReader::next() {
    line_.clear();
    spans_.clear();
    // Blank lines before the line.
    for (;;) {
        int c = peek();
        while (c == ' ') {
            get();
            c = peek();
        }
        if (c < 0) return failed_ ? Failed : End;
        if (c != '\r' && c != '\n') break;
        get();
        if (c == '\r' && peek() == '\n') get();
        ++lineNo_;
    }
    startLine_ = lineNo_;

    for (;;) {
        int c = peek();
        while (c == ' ') {
            get();
            c = peek();
        }
        const qsizetype start = qsizetype(line_.size());
        qsizetype trimFrom = start;  // trailing blanks go from here on, never from inside quotes
        if (c == '"') {
            get();
            for (;;) {
                appendUntil(kStops.quoted);
                c = get();
                if (c < 0) return failed_ ? Failed : Unclosed;
                if (c == '"') {
                    if (peek() != '"') break;
                    get();
                } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
                    ++lineNo_;
                }
                line_ += char(c);
            }
            // Text between the closing quote and the next comma or line end: kept, as every common
            // reader does, but without the blanks before the comma.
            trimFrom = qsizetype(line_.size());
            appendUntil(kStops.plain);
        } else {
            appendUntil(kStops.plain);
        }
        qsizetype n = qsizetype(line_.size());
        while (n > trimFrom && line_[size_t(n - 1)] == ' ') --n;
        line_.resize(size_t(n));
        endItem(start);
        c = get();
        if (c == ',') continue;
        if (c < 0) return failed_ ? Failed : Line;
        if (c == '\r' && peek() == '\n') get();
        ++lineNo_;
        return Line;
    }
}

}  // namespace kb::csv
