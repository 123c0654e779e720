#include "recordfile.h"

#include <QSaveFile>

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

QString saveToFile(const QString& path, const QByteArray& data) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    if (f.write(data) != data.size()) {
        QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    if (!f.commit()) return f.errorString();
    return {};
}

}  // namespace kb
