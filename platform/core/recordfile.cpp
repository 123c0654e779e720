#include "recordfile.h"

#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool RecordFile::write(qint64 n, const QByteArray& data) {
    if (n < 1 || n > count() + 1) return false;
    QByteArray rec = data.left(length_);
    if (rec.size() < length_) rec.append(length_ - rec.size(), '\0');
    if (!file_->seek((n - 1) * length_)) return false;
    if (file_->write(rec) != length_) return false;
    return file_->flush();
}

bool RecordFile::writeAt(qint64 n, int offset, const QByteArray& data) {
    if (n < 1 || n > count() || offset < 0 || offset + data.size() > length_) return false;
    if (!file_->seek((n - 1) * length_ + offset)) return false;
    if (file_->write(data) != data.size()) return false;
    return file_->flush();
}

QByteArray RecordFile::readAll() {
    if (!file_->seek(0)) return {};
    return file_->read(count() * length_);
}

bool readRegularFile(const QString& path, QByteArray* out) {
    out->clear();
    if (path.isEmpty()) return false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *out = f.readAll();
    return true;
}

QString saveToFile(const QString& path, const QByteArray& data) {
    // The new file is a new inode: without this it would get the default mode, and a read-only order
    // file rewritten by root would come back writable.
    struct stat old;
    const bool existed = ::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    if (f.write(data) != data.size()) {
        QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    if (existed && f.handle() >= 0) ::fchmod(f.handle(), old.st_mode & 07777);
    if (!f.commit()) return f.errorString();
    return {};
}

}  // namespace kb
