// The sender file (.MYD): fixed 202-byte records, numbered from 1 by position, no header. Each record
// holds one sender text (the user's own address block) for the postcard's sender box.
#pragma once

#include "platform/core/recordfile.h"
#include "platform/core/seams.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kb {

inline constexpr int kSenderRecordLength = 202;
inline constexpr int kSenderAddrSize = 200;

// The text of a new entry, "差出人住所、氏名、他", as CP932.
QByteArray senderPlaceholder();

struct SenderRecord {
    // The record's number when it was made; written, never read back.
    int16_t senderno = 0;
    // The sender text in stored form, exactly kSenderAddrSize bytes, padded with blanks.
    QByteArray senderaddr = QByteArray(kSenderAddrSize, ' ');

    // Stores text padded with blanks, or cut to 200 bytes without splitting a double-byte character.
    void setText(const QByteArray& text);
    // The text with trailing blanks removed.
    QByteArray text() const;
    // True for an untouched new entry: the text, blanks removed at both ends, is the placeholder.
    bool isPlaceholder() const;

    QByteArray pack() const;
    // Unpacks 202 bytes; a shorter buffer is padded with blanks first.
    static SenderRecord unpack(const QByteArray& bytes);
    // A new entry numbered number, holding the placeholder text.
    static SenderRecord placeholder(int16_t number);
};

// The open sender file; it stays open for the object's life.
class SenderFile {
  public:
    explicit SenderFile(std::unique_ptr<RecordFile> file);

    // Opens (creating when missing) path with the "Disk Error" messages; null when it could not be opened
    // or is no sender file (not a regular file, or shorter than one entry: told by checkrecordfile).
    static std::unique_ptr<SenderFile> open(const Seams& seams, const QString& path);

    int count() const { return int(file_->count()); }
    QString fileName() const { return file_->fileName(); }
    RecordFile& records() { return *file_; }

    // Record n, or nothing when n is outside 1..count(), the read fails or another program cut the file
    // short.
    std::optional<SenderRecord> read(int n);
    // Writes rec as record n; n = count() + 1 appends.
    bool write(int n, const SenderRecord& rec);

    // An empty file gets record 1: number 1, the placeholder text. False only when that write fails.
    bool ensureFirstRecord();
    // The entry to use: myadindex when it names a record, else 1.
    int clampIndex(int myadindex) const;

  private:
    std::unique_ptr<RecordFile> file_;
};

}  // namespace kb
