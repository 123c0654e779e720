// The comma-separated text both conversion directions share: the writer of quoted items and the reader
// of items line by line. Text is CP932 bytes; a file that begins with the UTF-8 byte-order mark, or whose
// first chunk is well-formed UTF-8 beyond ASCII, is read as UTF-8, one that begins with a UTF-16 mark
// (FF FE or FE FF) as UTF-16 in that byte order, and their items handed out as CP932. Qt Core only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QStringDecoder>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kb::csv {

// item in double quotes, each double quote inside it doubled, so every CSV reader gets the item back.
QByteArray quoted(const QByteArray& item);
// Appends item to out as quoted does.
void appendQuoted(QByteArray& out, QByteArrayView item);

// Appends one line of items to out, each quoted, separated by commas, ended by CR LF.
void appendLine(QByteArray& out, const QList<QByteArray>& items);

// Reads items one line at a time. Blanks in front of an item are skipped; an item that begins with a
// double quote runs to its closing quote (commas, line ends and doubled quotes "" inside it are part of
// it, the latter as one quote; anything after the closing quote up to the next comma is appended); any
// other item ends at the next comma or line end and loses its trailing blanks. CR LF, LF and a lone CR
// all end a line; lines of nothing but blanks are skipped; a last line without a line end is a line.
class ItemReader {
  public:
    enum Status {
        Line,      // items holds the items of one line
        End,       // no line is left
        Unclosed,  // a quoted item has no closing quote before the end of the file
        Failed,    // the device could not be read
    };

    explicit ItemReader(QIODevice& device);

    // Reads the next line; its items are then itemCount() and item(i), valid until the next call.
    Status next();
    qsizetype itemCount() const { return qsizetype(spans_.size()); }
    QByteArrayView item(qsizetype i) const {
        return QByteArrayView(line_.data() + spans_[size_t(i)].first, spans_[size_t(i)].second);
    }

    // next(), with the items copied out.
    Status readLine(QList<QByteArray>& items);

    // The line of the file (from 1, counting the line ends inside quoted items) at which the line last
    // read began.
    int lineNumber() const { return startLine_; }
    // True when the file is read as Unicode (it began with a UTF-8 or UTF-16 byte-order mark, or reads
    // as UTF-8).
    bool isUtf8() const { return utf8_; }
    // Characters of a UTF-8 file that CP932 cannot hold, each handed out as the geta mark, so far.
    int replaced() const { return replaced_; }

  private:
    int peek();
    int get();
    bool fill();
    // Appends the bytes from pos_ up to the first byte that stops holds (or the end of the file) to line_.
    void appendUntil(const bool (&stops)[256]);
    void endItem(qsizetype start);

    QIODevice& device_;
    QByteArray buf_;
    // The items of the line read last, one after the other, and where each lies in it.
    std::string line_;
    std::vector<std::pair<qsizetype, qsizetype>> spans_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool utf8_ = false;
    // A UTF-16 file is turned into UTF-8 chunk by chunk as it is read (the decoder keeps a character
    // split between two chunks), so the rest of the reader sees a UTF-8 file.
    std::optional<QStringDecoder> utf16_;
    int lineNo_ = 1;
    int startLine_ = 0;
    int replaced_ = 0;
};

}  // namespace kb::csv
