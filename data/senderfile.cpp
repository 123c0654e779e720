#include "senderfile.h"

#include "data/fileops.h"
#include "data/record.h"
#include "platform/core/cp932.h"

namespace kb {

QByteArray senderPlaceholder() {
    static const QByteArray text = cp932::encode(QStringLiteral(u"差出人住所、氏名、他"));
    return text;
}

void SenderRecord::setText(const QByteArray& text) {
    senderaddr = cp932::truncate(text, kSenderAddrSize).leftJustified(kSenderAddrSize, ' ');
}

QByteArray SenderRecord::text() const {
    return rtrimBlanks(senderaddr);
}

bool SenderRecord::isPlaceholder() const {
    const QByteArray t = text();
    // Only leading blanks are left to skip, as text() has already dropped the trailing ones.
    qsizetype i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return t.mid(i) == senderPlaceholder();
}

QByteArray SenderRecord::pack() const {
    QByteArray out(kSenderRecordLength, ' ');
    putLe16(out.data(), senderno);
    out.replace(2, kSenderAddrSize, senderaddr.left(kSenderAddrSize).leftJustified(kSenderAddrSize, ' '));
    return out;
}

SenderRecord SenderRecord::unpack(const QByteArray& bytes) {
    // Forces exactly 202 bytes, cutting a longer buffer as well, so the fixed offsets below are
    // always within range.
    const QByteArray b = bytes.left(kSenderRecordLength).leftJustified(kSenderRecordLength, ' ');
    SenderRecord r;
    r.senderno = readLe16(b.constData());
    r.senderaddr = b.mid(2, kSenderAddrSize);
    return r;
}

SenderRecord SenderRecord::placeholder(int16_t number) {
    SenderRecord r;
    r.senderno = number;
    r.setText(senderPlaceholder());
    return r;
}

SenderFile::SenderFile(std::unique_ptr<RecordFile> file) : file_(std::move(file)) {}

std::unique_ptr<SenderFile> SenderFile::open(const Seams& seams, const QString& path) {
    // A file shorter than one entry is damaged, not empty: it is not overwritten with a first entry.
    if (!checkrecordfile(seams, path, kSenderRecordLength)) return nullptr;
    auto file = openrecords(seams, path, kSenderRecordLength);
    if (!file) return nullptr;
    return std::make_unique<SenderFile>(std::move(file));
}

std::optional<SenderRecord> SenderFile::read(int n) {
    // A file cut short by another program is not read: its mapping would show the cut entries within its
    // last page as zero bytes. An entry is read when the user pages to it, so the look costs nothing felt.
    if (file_->check() == FileChange::Shortened) return std::nullopt;
    QByteArray bytes;
    if (!file_->read(n, bytes)) return std::nullopt;
    return SenderRecord::unpack(bytes);
}

bool SenderFile::write(int n, const SenderRecord& rec) {
    return file_->write(n, rec.pack());
}

// Existing records are never touched; on an empty file, record 1 is count() + 1 and so an append.
bool SenderFile::ensureFirstRecord() {
    if (count() > 0) return true;
    return write(1, SenderRecord::placeholder(1));
}

// With 3 records, 3 stays 3, while 0 and 4 become 1. An empty file also gives 1, though no such
// record exists yet.
int SenderFile::clampIndex(int myadindex) const {
    return (myadindex < 1 || myadindex > count()) ? 1 : myadindex;
}

}  // namespace kb
