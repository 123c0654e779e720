// None of the bytes the reader looks for (double quote, comma, CR, LF, blank) can be the trail byte of a
// CP932 character (trail bytes are 40-7E and 80-FC), nor a byte inside a UTF-8 sequence, so scanning byte
// by byte never splits a character and never takes part of one for a separator.
#include "csvitems.h"

#include "platform/core/cp932.h"

#include <QString>

namespace kb::csv {

namespace {

constexpr qint64 kChunk = 64 * 1024;

bool isAscii(const QByteArray& text) {
    for (char c : text) {
        if (uchar(c) >= 0x80) return false;
    }
    return true;
}

void rtrimBlanks(QByteArray& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    text.truncate(n);
}

}  // namespace

QByteArray quoted(const QByteArray& item) {
    QByteArray out;
    out.reserve(item.size() + 2);
    out += '"';
    for (char c : item) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void appendLine(QByteArray& out, const QList<QByteArray>& items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += quoted(items[i]);
    }
    out += "\r\n";
}

ItemReader::ItemReader(QIODevice& device) : device_(device) {
    while (buf_.size() < 3 && fill()) {
    }
    if (buf_.startsWith("\xEF\xBB\xBF")) {
        utf8_ = true;
        pos_ = 3;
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

void ItemReader::endItem(QByteArray& item, QList<QByteArray>& items) {
    if (utf8_ && !isAscii(item)) {
        int replaced = 0;
        item = cp932::encode(QString::fromUtf8(item), &replaced);
        replaced_ += replaced;
    }
    items.append(item);
    item.clear();
}

ItemReader::Status ItemReader::readLine(QList<QByteArray>& items) {
    items.clear();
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
        ++line_;
    }
    startLine_ = line_;

    QByteArray item;
    for (;;) {
        int c = peek();
        while (c == ' ') {
            get();
            c = peek();
        }
        if (c == '"') {
            get();
            for (;;) {
                c = get();
                if (c < 0) return failed_ ? Failed : Unclosed;
                if (c == '"') {
                    if (peek() != '"') break;
                    get();
                } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
                    ++line_;
                }
                item += char(c);
            }
            // Text between the closing quote and the next comma or line end: kept, as every common
            // reader does, but without the blanks before the comma.
            QByteArray tail;
            for (c = peek(); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek()) tail += char(get());
            rtrimBlanks(tail);
            item += tail;
        } else {
            for (; c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek()) item += char(get());
            rtrimBlanks(item);
        }
        endItem(item, items);
        c = get();
        if (c == ',') continue;
        if (c < 0) return failed_ ? Failed : Line;
        if (c == '\r' && peek() == '\n') get();
        ++line_;
        return Line;
    }
}

}  // namespace kb::csv
