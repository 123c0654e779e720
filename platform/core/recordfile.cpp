#include "recordfile.h"

#include <QSaveFile>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kb {

namespace {
// Files up to this size are kept in memory whole: a data file of 32767 records is 15,138,354 bytes.
constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

FileOpObserver* fileOpObserver = nullptr;

void reportFileOp(FileOp op, const QString& path) {
    if (fileOpObserver) fileOpObserver->fileOp(op, path);
}
}  // namespace

FileOpObserver* setFileOpObserver(FileOpObserver* observer) {
    return std::exchange(fileOpObserver, observer);
}

QByteArray le16(int16_t v) {
    QByteArray b(2, '\0');
    putLe16(b.data(), v);
    return b;
}

RecordFile::RecordFile(std::unique_ptr<QFile> file, int recordLength)
    : file_(std::move(file)), length_(recordLength > 0 ? recordLength : 1), size_(file_->size()) {}

bool RecordFile::readAt(qint64 offset, qint64 length, char* out) {
    const int fd = file_->handle();
    if (fd < 0) {
        // A device without a descriptor of its own (not a plain file) is read through Qt.
        if (!file_->seek(offset) || file_->read(out, length) != length) return false;
        return true;
    }
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

RecordFile::~RecordFile() {
    unmap();
}

void RecordFile::unmap() {
    if (map_) ::munmap(const_cast<char*>(map_), size_t(imageSize_));
    map_ = nullptr;
    image_.clear();
    imageSize_ = 0;
    imageLoaded_ = false;
}

bool RecordFile::loadImage() {
    if (imageLoaded_) return true;
    if (size_ > kMaxImageBytes || size_ <= 0) return false;
    const int fd = file_->handle();
    if (fd >= 0) {
        void* at = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_SHARED, fd, 0);
        if (at != MAP_FAILED) {
            map_ = static_cast<const char*>(at);
            imageSize_ = size_;
            imageLoaded_ = true;
            return true;
        }
    }
    image_ = QByteArray(size_, Qt::Uninitialized);
    if (!readAt(0, size_, image_.data())) {
        image_.clear();
        return false;
    }
    imageSize_ = size_;
    imageLoaded_ = true;
    return true;
}

void RecordFile::releasePages() {
    if (map_) ::madvise(const_cast<char*>(map_), size_t(imageSize_), MADV_DONTNEED);
}

bool RecordFile::writeThrough(qint64 offset, const QByteArray& bytes) {
    errno = 0;
    const bool ok = file_->seek(offset) && file_->write(bytes) == bytes.size() && file_->flush();
    if (!ok) {
        failed();
        // A failed append is cut back to the old length; an unknown part of a failed write in place may
        // be on disk: the file says how long it now is, and the memory copy is read again when needed.
        unmap();
        const qint64 cutTo = offset + bytes.size() > size_ ? size_ : -1;
        // Where the part that did reach the disk cannot be cut off again, it is not counted: the next
        // append goes over it.
        size_ = drop(cutTo) || cutTo < 0 ? file_->size() : std::min(file_->size(), cutTo);
        return false;
    }
    reportFileOp(FileOp::Write, file_->fileName());
    size_ = std::max(size_, offset + bytes.size());
    // The mapping shows the file and needs nothing; the copy takes what lies within it.
    if (imageLoaded_ && !map_ && offset < imageSize_) {
        const qint64 inside = std::min<qint64>(bytes.size(), imageSize_ - offset);
        std::memcpy(image_.data() + offset, bytes.constData(), size_t(inside));
    }
    return true;
}

bool RecordFile::read(qint64 n, QByteArray& out) {
    out.resize(length_);
    return read(n, out.data());
}

bool RecordFile::readPart(qint64 n, int offset, int length, char* out) {
    if (n < 1 || n > count() || offset < 0 || length < 0 || offset + length > length_) return false;
    const qint64 at = (n - 1) * length_ + offset;
    if (!loadImage() || at + length > imageSize_) return readAt(at, length, out);
    std::memcpy(out, image() + at, size_t(length));
    return true;
}

bool RecordFile::failed() {
    errno_ = errno ? errno : EIO;
    return false;
}

bool RecordFile::write(qint64 n, const QByteArray& data) {
    if (n < 1 || n > count() + 1) return false;
    QByteArray rec = data.left(length_);
    if (rec.size() < length_) rec.append(length_ - rec.size(), '\0');
    return writeThrough((n - 1) * length_, rec);
}

bool RecordFile::drop(qint64 cutTo) {
    // QFile keeps what the disk did not take and would write it with some later record, at the wrong
    // place: closing forgets it, and the file is opened again by its name.
    const QString name = file_->fileName();
    file_->close();
    file_ = std::make_unique<QFile>(name);
    if (!file_->open(QIODevice::ReadWrite) && !file_->open(QIODevice::ReadOnly)) return false;
    // What the disk took of an append is cut off again, so the file is as it was.
    if (cutTo < 0 || file_->size() <= cutTo) return true;
    int r;
    do r = ::ftruncate(file_->handle(), cutTo);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool RecordFile::writeAt(qint64 n, int offset, const QByteArray& data) {
    if (n < 1 || n > count() || offset < 0 || offset + data.size() > length_) return false;
    return writeThrough((n - 1) * length_ + offset, data);
}

bool RecordFile::sync() {
    if (!file_->flush()) return false;
    const int fd = file_->handle();
    if (fd >= 0 && ::fdatasync(fd) != 0) return false;
    reportFileOp(FileOp::Sync, file_->fileName());
    return true;
}

QByteArray RecordFile::readAll() {
    QByteArray all(count() * length_, Qt::Uninitialized);
    if (loadImage() && all.size() <= imageSize_) {
        std::memcpy(all.data(), image(), size_t(all.size()));
        return all;
    }
    if (!readAt(0, all.size(), all.data())) return {};
    return all;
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
    // The bytes are flushed before the commit: Qt 6.4's commit does not notice a flush that fails when
    // it closes, and would rename an empty file over the old one on a full disk.
    if (f.write(data) != data.size() || !f.flush()) {
        QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    if (existed && f.handle() >= 0) ::fchmod(f.handle(), old.st_mode & 07777);
    if (!f.commit()) return f.errorString();
    reportFileOp(FileOp::Replace, path);
    return {};
}

}  // namespace kb
