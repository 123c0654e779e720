#include "recordfile.h"

#include <QSaveFile>

#include <unistd.h>
#include <cerrno>

namespace kb {

QByteArray le16(int16_t v) {
    QByteArray b(2, '\0');
    putLe16(b.data(), v);
    return b;
}

RecordFile::RecordFile(std::unique_ptr<QFile> file, int recordLength)
    : file_(std::move(file)), length_(recordLength > 0 ? recordLength : 1) {}

bool RecordFile::read(qint64 n, QByteArray& out) {
    if (n < 1 || n > count()) return false;
    if (!file_->seek((n - 1) * length_)) return false;
    out = file_->read(length_);
    return out.size() == length_;
}

bool RecordFile::failed() {
    errno_ = errno ? errno : EIO;
    return false;
}

bool RecordFile::write(qint64 n, const QByteArray& data) {
    if (n < 1 || n > count() + 1) return false;
    QByteArray rec = data.left(length_);
    if (rec.size() < length_) rec.append(length_ - rec.size(), '\0');
    const qint64 oldSize = file_->size();
    errno = 0;
    if (file_->seek((n - 1) * length_) && file_->write(rec) == length_ && file_->flush()) return true;
    failed();
    drop(n * length_ > oldSize ? oldSize : -1);
    return false;
}

void RecordFile::drop(qint64 cutTo) {
    // QFile keeps what the disk did not take and would write it with some later record, at the wrong
    // place: closing forgets it, and the file is opened again by its name.
    const QString name = file_->fileName();
    file_->close();
    file_ = std::make_unique<QFile>(name);
    if (!file_->open(QIODevice::ReadWrite) && !file_->open(QIODevice::ReadOnly)) return;
    // What the disk took of an append is cut off again, so the file is as it was.
    if (cutTo >= 0 && file_->size() > cutTo) ::ftruncate(file_->handle(), cutTo);
}

bool RecordFile::writeAt(qint64 n, int offset, const QByteArray& data) {
    if (n < 1 || n > count() || offset < 0 || offset + data.size() > length_) return false;
    errno = 0;
    if (file_->seek((n - 1) * length_ + offset) && file_->write(data) == data.size() && file_->flush())
        return true;
    failed();
    drop(-1);
    return false;
}

bool RecordFile::sync() {
    if (!file_->flush()) return false;
    const int fd = file_->handle();
    return fd < 0 || ::fdatasync(fd) == 0;
}

QByteArray RecordFile::readAll() {
    if (!file_->seek(0)) return {};
    return file_->read(count() * length_);
}

QString saveToFile(const QString& path, const QByteArray& data) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    // The bytes are flushed before the commit: Qt 6.4's commit does not notice a flush that fails when
    // it closes, and would rename an empty file over the old one on a full disk.
    if (f.write(data) != data.size() || !f.flush()) {
        QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    if (!f.commit()) return f.errorString();
    return {};
}

}  // namespace kb
