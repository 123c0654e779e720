#include "importjournal.h"

#include "data/record.h"
#include "platform/core/paths.h"
#include "platform/core/recordfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace kb {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QByteArray kMagic = QByteArrayLiteral("KBIMPORT");
constexpr char kVersion = 1;
// The header: the magic, the version, the state byte, six zero bytes and the body's length.
constexpr int kStateAt = 9, kHeadLength = 24, kHashLength = 32;
constexpr char kPending = 0, kComplete = 1;

void putInt(QByteArray& out, qint64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((quint64(v) >> (8 * i)) & 0xFF);
}

// Reads the body front to back; every read is checked against what is left, and a failed one makes
// every later one fail too.
class Reader {
  public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    qint64 integer(int bytes) {
        if (!take(bytes)) return 0;
        quint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(bytes_[at_ - bytes + i]);
        return bytes == 8 ? qint64(v) : qint64(int32_t(uint32_t(v)));
    }
    QByteArray chunk(qint64 length) {
        if (length < 0 || !take(length)) return {};
        return bytes_.sliced(at_ - length, length).toByteArray();
    }

  private:
    bool take(qint64 n) {
        ok_ = ok_ && n <= bytes_.size() - at_;
        if (ok_) at_ += n;
        return ok_;
    }
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

QByteArray hashOf(QByteArray bytes) {
    bytes[kStateAt] = 0;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A rename or an unlink in the folder reaches the storage device only with the folder's own sync.
void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(paths::directoryPart(path)).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void tell(const Seams& seams, const QString& text, int style) {
    if (style != mb::Information) seams.beep();
    if (seams.msg) seams.msg->msgbox(text, style, QStringLiteral("File Conversion"));
}

}  // namespace

QString importJournalPath(const QString& dataPath) {
    QString real = QFileInfo(dataPath).canonicalFilePath();
    if (real.isEmpty()) real = dataPath;
    return real + QStringLiteral(".JNL");
}

QByteArray journalBytes(const ImportJournal& j) {
    QByteArray body;
    putInt(body, j.dataLength, 8);
    putInt(body, kRecordLength, 4);
    putInt(body, qint64(j.records.size()), 4);
    for (const ImportJournal::Record& r : j.records) {
        putInt(body, r.number, 4);
        body += r.bytes.left(kRecordLength);
        body += QByteArray(qMax(0, kRecordLength - int(r.bytes.size())), '\0');
    }
    const QByteArray list = j.listPath.toUtf8();
    putInt(body, list.size(), 4);
    body += list;
    body += char(j.listExisted ? 1 : 0);
    putInt(body, j.listBytes.size(), 4);
    body += j.listBytes;

    QByteArray out = kMagic;
    out += kVersion;
    out += j.complete ? kComplete : kPending;
    out += QByteArray(6, '\0');
    putInt(out, body.size(), 8);
    out += body;
    return out + hashOf(out);
}

std::optional<ImportJournal> parseJournal(const QByteArray& bytes) {
    if (bytes.size() < kHeadLength + kHashLength || !bytes.startsWith(kMagic) || bytes[8] != kVersion)
        return std::nullopt;
    const QByteArray content = bytes.first(bytes.size() - kHashLength);
    if (hashOf(content) != bytes.last(kHashLength)) return std::nullopt;
    const char state = bytes[kStateAt];
    if (state != kPending && state != kComplete) return std::nullopt;
    Reader head(QByteArrayView(content).sliced(16, 8));
    if (head.integer(8) != content.size() - kHeadLength) return std::nullopt;

    Reader in(QByteArrayView(content).sliced(kHeadLength));
    ImportJournal j;
    j.complete = state == kComplete;
    j.dataLength = in.integer(8);
    if (in.integer(4) != kRecordLength) return std::nullopt;
    const qint64 count = in.integer(4);
    if (count < 0 || count > kMaxRecords) return std::nullopt;
    for (qint64 i = 0; i < count && in.ok(); ++i) {
        ImportJournal::Record r;
        r.number = int(in.integer(4));
        r.bytes = in.chunk(kRecordLength);
        j.records.push_back(std::move(r));
    }
    j.listPath = QString::fromUtf8(in.chunk(in.integer(4)));
    j.listExisted = in.integer(1) != 0;
    j.listBytes = in.chunk(in.integer(4));
    if (!in.ok() || !in.atEnd() || j.dataLength < 0) return std::nullopt;
    return j;
}

QString writeImportJournal(const QString& dataPath, const ImportJournal& journal) {
    const QString path = importJournalPath(dataPath);
    if (paths::kindOf(path) == paths::PathKind::Other)
        return QStringLiteral(u"通常のファイルではないものがあります．");
    const QByteArray bytes = journalBytes(journal);
    QFile f(path);
    QString why;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fdatasync(f.handle()) != 0) why = f.errorString();
    f.close();
    if (!why.isEmpty()) {
        QFile::remove(path);
        return why;
    }
    // The journal's name must be on the device too before the first record changes.
    syncFolderOf(path);
    return {};
}

QString markImportComplete(const QString& dataPath) {
    // No sync: a mark that does not reach the device leaves the journal pending, and a pending journal
    // takes the import back, which leaves the book as whole as keeping it would.
    const QString path = importJournalPath(dataPath);
    QFile f(path);
    if (paths::kindOf(path) != paths::PathKind::Regular || !f.open(QIODevice::ReadWrite))
        return f.errorString();
    if (!f.seek(kStateAt) || f.write(QByteArray(1, kComplete)) != 1 || !f.flush()) return f.errorString();
    return {};
}

bool removeImportJournal(const QString& dataPath) {
    const QString path = importJournalPath(dataPath);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

QString rollBackImport(const QString& dataPath, const ImportJournal& j) {
    const qint64 size = QFileInfo(dataPath).size();
    if (paths::kindOf(dataPath) != paths::PathKind::Regular || size < j.dataLength)
        return QStringLiteral(u"データファイルが取り込みの記録と合いません．");
    for (const ImportJournal::Record& r : j.records)
        if (r.number < 1 || qint64(r.number) * kRecordLength > j.dataLength)
            return QStringLiteral(u"データファイルが取り込みの記録と合いません．");
    {
        QFile f(dataPath);
        if (!f.open(QIODevice::ReadWrite)) return f.errorString();
        for (const ImportJournal::Record& r : j.records)
            if (!f.seek(qint64(r.number - 1) * kRecordLength) || f.write(r.bytes) != r.bytes.size())
                return f.errorString();
        if (!f.flush() || !f.resize(j.dataLength) || ::fdatasync(f.handle()) != 0) return f.errorString();
    }
    if (j.listExisted) {
        QByteArray now;
        if (!readRegularFile(j.listPath, &now) || now != j.listBytes) {
            if (const QString why = saveToFile(j.listPath, j.listBytes); !why.isEmpty()) return why;
            syncFolderOf(j.listPath);
        }
    } else if (QFileInfo::exists(j.listPath) && !QFile::remove(j.listPath)) {
        return QStringLiteral(u"%1 を削除できません．").arg(j.listPath);
    }
    return {};
}

ImportRecovery recoverImport(const Seams& seams, const QString& dataPath) {
    const QString path = importJournalPath(dataPath);
    // Something at that name that is no regular file is none of this program's journals.
    if (paths::kindOf(path) != paths::PathKind::Regular) return ImportRecovery::None;
    QByteArray bytes;
    if (!readRegularFile(path, &bytes)) {
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        tell(seams,
             path + crlf +
                 QStringLiteral(u"を読み込めないため，前回の取り込みが終わっているか確かめられません．") +
                 crlf + probe.errorString() + crlf + dataPath + crlf + QStringLiteral(u"は開きません．"),
             mb::Exclamation);
        return ImportRecovery::Failed;
    }
    const std::optional<ImportJournal> j = parseJournal(bytes);
    if (!j) {
        // Cut short while it was written: no record had been changed yet.
        removeImportJournal(dataPath);
        tell(seams,
             dataPath + crlf +
                 QStringLiteral(u"への前回の取り込みはメンバーを書き込む前に終わっていたため，") + crlf +
                 QStringLiteral(u"データファイルは取り込む前のままです．"),
             mb::Exclamation);
        return ImportRecovery::NotStarted;
    }
    if (j->complete) {
        removeImportJournal(dataPath);
        tell(seams,
             dataPath + crlf + QStringLiteral(u"への前回の取り込みは完了していました．") + crlf +
                 QStringLiteral(u"取り込んだメンバーはそのまま残しています．"),
             mb::Information);
        return ImportRecovery::Finished;
    }
    if (const QString why = rollBackImport(dataPath, *j); !why.isEmpty()) {
        tell(seams,
             dataPath + crlf + QStringLiteral(u"への前回の取り込みは途中で終わっていますが，") + crlf +
                 QStringLiteral(u"取り込む前の状態に戻せませんでした．") + crlf + why + crlf +
                 QStringLiteral(u"このファイルは開きません．"),
             mb::Critical);
        return ImportRecovery::Failed;
    }
    removeImportJournal(dataPath);
    tell(seams,
         dataPath + crlf + QStringLiteral(u"への前回の取り込みは途中で終わっていたため，") + crlf +
             QStringLiteral(u"取り込む前の状態に戻しました．"),
         mb::Exclamation);
    return ImportRecovery::RolledBack;
}

}  // namespace kb
