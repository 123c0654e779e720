// Random-access files of fixed-length records, 16-bit little-endian integers, and the one helper through
// which every whole-file rewrite goes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace kb {

inline int16_t readLe16(const char* p) {
    return int16_t(uint16_t(uint8_t(p[0])) | uint16_t(uint16_t(uint8_t(p[1])) << 8));
}
inline void putLe16(char* p, int16_t v) {
    p[0] = char(uint16_t(v) & 0xFF);
    p[1] = char((uint16_t(v) >> 8) & 0xFF);
}
QByteArray le16(int16_t v);

// Record n (from 1) lies at byte (n - 1) x length. The file is owned and stays open for the object's life.
class RecordFile {
  public:
    RecordFile(std::unique_ptr<QFile> file, int recordLength);

    int recordLength() const { return length_; }
    qint64 size() const { return file_->size(); }
    // Whole records only; a partial record at the end is not counted.
    qint64 count() const { return file_->size() / length_; }
    QString fileName() const { return file_->fileName(); }

    // Reads record n into out (exactly recordLength bytes). False when n is outside 1..count().
    bool read(qint64 n, QByteArray& out);
    // Writes data (padded with zero bytes or cut to the record length) as record n; n = count() + 1 appends.
    // An append that fails (a full disk) leaves no part of the record behind.
    bool write(qint64 n, const QByteArray& data);
    // Writes bytes at an offset inside record n, leaving the rest of the record as it is.
    bool writeAt(qint64 n, int offset, const QByteArray& data);
    bool flush() { return file_->flush(); }
    // Flushes and waits until the written records are on the storage device.
    bool sync();

    // Every whole record, in one read (used where a whole small file is wanted, such as an order file).
    QByteArray readAll();

    // The errno of the last write that failed (ENOSPC for a full disk), 0 when none did.
    int lastErrno() const { return errno_; }

  private:
    bool failed();
    // After a failed write: forgets what was not written and cuts the file to cutTo bytes (-1: as it is).
    void drop(qint64 cutTo);

    std::unique_ptr<QFile> file_;
    int length_;
    int errno_ = 0;
};

// Writes data to path through a temporary file in the same folder renamed into place, so that at every
// moment the old or the new file is on disk, whole. Returns an empty string on success, else the reason.
QString saveToFile(const QString& path, const QByteArray& data);

}  // namespace kb
