// Fixed-length record files, 16-bit little-endian integers and the whole-file rewrite helper.
#include "platform/core/recordfile.h"

#include "testutil.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace kb;
using kbtest::readBytes;
using kbtest::TempDir;
using kbtest::writeBytes;

namespace {

// Records of 4 bytes: two whole ones and the first half of a third.
class RecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("R.DAT"));
        writeBytes(path, "AAAABBBBCC");
        auto f = std::make_unique<QFile>(path);
        ASSERT_TRUE(f->open(QIODevice::ReadWrite));
        rf = std::make_unique<RecordFile>(std::move(f), 4);
    }
    TempDir tmp;
    QString path;
    std::unique_ptr<RecordFile> rf;
};

}  // namespace

TEST_F(RecordFileTest, ReadsWholeRecordsOnly) {
    EXPECT_EQ(rf->count(), 2);
    QByteArray rec;
    ASSERT_TRUE(rf->read(2, rec));
    EXPECT_EQ(rec, "BBBB");
    ASSERT_TRUE(rf->read(1, rec));
    EXPECT_EQ(rec, "AAAA");
    EXPECT_FALSE(rf->read(3, rec));  // the partial record
    EXPECT_FALSE(rf->read(0, rec));
    EXPECT_EQ(rf->readAll(), "AAAABBBB");
}

TEST_F(RecordFileTest, WritesInPlaceAndAppendsOverThePartialRecord) {
    EXPECT_TRUE(rf->write(1, "xy"));  // padded with zero bytes
    EXPECT_EQ(readBytes(path), QByteArray("xy\0\0BBBBCC", 10));
    EXPECT_TRUE(rf->write(3, "DDDDDD"));  // count + 1 appends; cut to the record length
    EXPECT_EQ(readBytes(path), QByteArray("xy\0\0BBBBDDDD", 12));
    EXPECT_EQ(rf->count(), 3);
    EXPECT_FALSE(rf->write(5, "EEEE"));  // beyond count + 1
    EXPECT_FALSE(rf->write(0, "EEEE"));
    EXPECT_EQ(rf->size(), 12);
}

TEST_F(RecordFileTest, RecordsItAppendsAreReadBackInAnyOrder) {
    QByteArray rec;
    ASSERT_TRUE(rf->write(3, "CCCC"));
    ASSERT_TRUE(rf->write(4, "DDDD"));
    EXPECT_TRUE(rf->writeAt(4, 3, "d"));
    EXPECT_EQ(rf->count(), 4);
    const std::pair<int, QByteArray> reads[] = {{4, "DDDd"}, {1, "AAAA"}, {3, "CCCC"}, {2, "BBBB"}};
    for (const auto& [n, bytes] : reads) {
        ASSERT_TRUE(rf->read(n, rec)) << n;
        EXPECT_EQ(rec, bytes) << n;
    }
    EXPECT_FALSE(rf->read(5, rec));
    EXPECT_EQ(rf->readAll(), "AAAABBBBCCCCDDDd");
}

// Once the first read has taken the file into memory, writes in place, appends past what was taken and
// the pages given back after a pass are all read back as the file holds them.
TEST_F(RecordFileTest, ReadsAfterTheFirstFollowWritesAppendsAndGivenBackPages) {
    QByteArray rec;
    ASSERT_TRUE(rf->read(2, rec));
    EXPECT_EQ(rec, "BBBB");
    ASSERT_TRUE(rf->writeAt(1, 1, "xy"));
    ASSERT_TRUE(rf->write(3, "CCCC"));
    ASSERT_TRUE(rf->write(4, "DDDD"));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const std::pair<int, QByteArray> reads[] = {{1, "AxyA"}, {2, "BBBB"}, {3, "CCCC"}, {4, "DDDD"}};
        for (const auto& [n, bytes] : reads) {
            ASSERT_TRUE(rf->read(n, rec)) << n;
            EXPECT_EQ(rec, bytes) << n;
        }
        char part[2];
        ASSERT_TRUE(rf->readPart(3, 1, 2, part));
        EXPECT_EQ(QByteArray(part, 2), "CC");
        EXPECT_EQ(rf->readAll(), "AxyABBBBCCCCDDDD");
        rf->releasePages();
    }
    EXPECT_EQ(readBytes(path), "AxyABBBBCCCCDDDD");
}

// A file inside one page is mapped by the first read; records appended after it, across the page's end
// and pages beyond, are read back (whole, in part across the page boundary, after a change in place and
// after the pages are given back) as the file holds them, and so are the records of the mapped page.
TEST(RecordFilePages, RecordsAppendedPastTheMappedPageAreReadBack) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("P.DAT"));
    constexpr int kLength = 100, kFirst = 40, kAll = 100;  // 4000 bytes at first, 10000 at the end
    const auto record = [](int n) {
        return QByteArray::number(n).leftJustified(kLength, char('a' + n % 26));
    };
    QByteArray expected;
    for (int n = 1; n <= kFirst; ++n) expected += record(n);
    writeBytes(path, expected);
    auto f = std::make_unique<QFile>(path);
    ASSERT_TRUE(f->open(QIODevice::ReadWrite));
    RecordFile rf(std::move(f), kLength);
    QByteArray rec;
    ASSERT_TRUE(rf.read(kFirst, rec));  // maps the file
    EXPECT_EQ(rec, record(kFirst));
    for (int n = kFirst + 1; n <= kAll; ++n) {
        ASSERT_TRUE(rf.write(n, record(n))) << n;
        expected += record(n);
    }
    // Record 41 lies at bytes 4000 to 4099, across the end of the first page (4096).
    ASSERT_TRUE(rf.writeAt(kFirst + 1, 94, "XY"));
    expected.replace(kFirst * kLength + 94, 2, "XY");
    ASSERT_TRUE(rf.writeAt(3, 0, "Z"));
    expected[2 * kLength] = 'Z';
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(rf.count(), kAll);
        for (int n = kAll; n >= 1; --n) {
            ASSERT_TRUE(rf.read(n, rec)) << n;
            EXPECT_EQ(rec, expected.mid((n - 1) * kLength, kLength)) << n;
        }
        char part[8];
        ASSERT_TRUE(rf.readPart(kFirst + 1, 92, 8, part));
        EXPECT_EQ(QByteArray(part, 8), expected.mid(kFirst * kLength + 92, 8));
        EXPECT_FALSE(rf.read(kAll + 1, rec));
        EXPECT_EQ(rf.readAll(), expected);
        rf.releasePages();
    }
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(RecordFileTest, WriteAtChangesBytesInsideOneRecord) {
    EXPECT_TRUE(rf->writeAt(2, 1, "xy"));
    EXPECT_EQ(readBytes(path), "AAAABxyBCC");
    EXPECT_TRUE(rf->writeAt(1, 2, "zz"));   // up to the record's end
    EXPECT_FALSE(rf->writeAt(1, 3, "zz"));  // would run into the next record
    EXPECT_FALSE(rf->writeAt(1, -1, "z"));
    EXPECT_FALSE(rf->writeAt(3, 0, "z"));  // no whole record 3 to change
    EXPECT_EQ(readBytes(path), "AAzzBxyBCC");
}

namespace {

// A data file on a disk that fills up: it takes the given number of bytes more, then refuses to write.
class FillingFile final : public QFile {
  public:
    FillingFile(const QString& path, qint64 room) : QFile(path), room_(room) {}

  protected:
    qint64 writeData(const char* data, qint64 len) override {
        if (room_ <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = QFile::writeData(data, std::min(len, room_));
        room_ -= std::max<qint64>(taken, 0);
        return taken;
    }

  private:
    qint64 room_;
};

}  // namespace

// A write the disk takes only part of fails, and what the file then reads agrees with what is on disk:
// the records before it are whole, and no record is counted that did not reach the file.
TEST(RecordFileOnAFullDisk, AFailedWriteFailsAndReadsAgreeWithTheDisk) {
    struct Case {
        int record;
        qint64 room;
    } cases[] = {{3, 0}, {3, 2}, {1, 0}, {1, 3}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.record) + " " + std::to_string(c.room));
        TempDir tmp;
        const QString path = tmp.file(QStringLiteral("R.DAT"));
        writeBytes(path, "AAAABBBB");
        auto f = std::make_unique<FillingFile>(path, c.room);
        ASSERT_TRUE(f->open(QIODevice::ReadWrite));
        RecordFile rf(std::move(f), 4);
        QByteArray rec;
        ASSERT_TRUE(rf.read(1, rec));  // the file is read before the write, as when a member is shown
        EXPECT_FALSE(rf.write(c.record, "xxxx"));
        rf.flush();  // whatever part of the record the disk took is on it now
        const QByteArray disk = readBytes(path);
        EXPECT_EQ(rf.count(), disk.size() / 4);
        EXPECT_EQ(rf.readAll(), disk.left(rf.count() * 4));
        for (int n = 1; n <= rf.count(); ++n) {
            ASSERT_TRUE(rf.read(n, rec));
            EXPECT_EQ(rec, disk.mid((n - 1) * 4, 4)) << n;
        }
    }
}

namespace {

// Three pages of 100-byte records ("R1", "R2", ...), opened for writing and read once (mapped), as an
// open book is after its load.
struct OpenedByAnother {
    static constexpr int kLength = 100;
    static constexpr int kCount = 123;
    TempDir tmp;
    QString path = tmp.file(QStringLiteral("ADDR.DAD"));
    QByteArray original;
    std::unique_ptr<RecordFile> rf;

    OpenedByAnother() {
        for (int n = 1; n <= kCount; ++n)
            original += QByteArray("R" + QByteArray::number(n)).leftJustified(kLength, '.');
        writeBytes(path, original);
        auto f = std::make_unique<QFile>(path);
        EXPECT_TRUE(f->open(QIODevice::ReadWrite));
        rf = std::make_unique<RecordFile>(std::move(f), kLength);
        QByteArray rec;
        EXPECT_TRUE(rf->read(1, rec));
    }
    QByteArray record(int n) const { return original.mid((n - 1) * kLength, kLength); }
};

}  // namespace

// The program's own writes, in place and appended, are no change: a book no other program touches is
// written as before.
TEST(RecordFileChangedOutside, ItsOwnWritesAreNoChange) {
    OpenedByAnother b;
    EXPECT_TRUE(b.rf->write(2, "x"));
    EXPECT_TRUE(b.rf->write(b.kCount + 1, "y"));
    EXPECT_TRUE(b.rf->writeAt(3, 0, "zz"));
    EXPECT_EQ(b.rf->check(), FileChange::None);
    QByteArray rec;
    ASSERT_TRUE(b.rf->read(b.kCount + 1, rec));
    EXPECT_EQ(rec.left(1), "y");
}

// A file cut short by another program (here the truncate command, another process) is read without
// ending the program: the records it no longer holds fail, whether they lie on a mapped page past the
// new end or not, and the ones it still holds read what is there. Nothing is written into it after that.
TEST(RecordFileChangedOutside, ACutFileFailsItsLostRecordsAndRefusesWrites) {
    for (const qint64 cutTo : {qint64(0), qint64(150), qint64(4096 + 50)}) {
        SCOPED_TRACE(cutTo);
        OpenedByAnother b;
        ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"),
                                    {QStringLiteral("-s"), QString::number(cutTo), b.path}),
                  0);
        QByteArray rec;
        // First a record on the page that holds the new end (at 4146), where a mapping shows zero bytes
        // rather than a fault, then one on a page past it.
        EXPECT_FALSE(b.rf->read(42, rec));        // on the first or second page
        EXPECT_FALSE(b.rf->read(b.kCount, rec));  // on the third page, past the end
        EXPECT_EQ(b.rf->readAll(), QByteArray());
        EXPECT_EQ(b.rf->change(), FileChange::Shortened);
        if (cutTo >= b.kLength) {
            ASSERT_TRUE(b.rf->read(1, rec));
            EXPECT_EQ(rec, b.record(1));
        }
        EXPECT_FALSE(b.rf->write(1, "LOST"));
        EXPECT_FALSE(b.rf->write(b.kCount + 1, "LOST"));
        EXPECT_EQ(readBytes(b.path), b.original.left(cutTo));
    }
}

// Extended, replaced by a file renamed over it, deleted, made read-only: the next write is refused and
// names the change, and neither the file at the name nor the old one gets a byte.
TEST(RecordFileChangedOutside, EveryOtherChangeRefusesTheNextWrite) {
    struct Case {
        const char* what;
        FileChange expected;
        std::function<void(const QString&)> change;
    };
    const Case cases[] = {
        {"extended", FileChange::Extended,
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(100, 'N'));
         }},
        {"replaced", FileChange::Replaced,
         [](const QString& p) {
             writeBytes(p + QStringLiteral(".new"), "NEW FILE");
             ASSERT_TRUE(::rename(QFile::encodeName(p + QStringLiteral(".new")).constData(),
                                  QFile::encodeName(p).constData()) == 0);
         }},
        {"deleted", FileChange::Gone, [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }},
        {"moved", FileChange::Gone,
         [](const QString& p) { ASSERT_TRUE(QFile::rename(p, p + QStringLiteral(".moved"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedByAnother b;
        c.change(b.path);
        const QByteArray atName = readBytes(b.path);
        EXPECT_FALSE(b.rf->write(1, "LOST"));
        EXPECT_FALSE(b.rf->writeAt(2, 0, "LOST"));
        EXPECT_EQ(b.rf->change(), c.expected);
        EXPECT_EQ(b.rf->lastErrno(), ESTALE);
        EXPECT_EQ(readBytes(b.path), atName);
        if (c.expected == FileChange::Gone && QFile::exists(b.path + QStringLiteral(".moved"))) {
            EXPECT_EQ(readBytes(b.path + QStringLiteral(".moved")), b.original);
        }
        // The records read before still read: the file the object holds is whole.
        QByteArray rec;
        ASSERT_TRUE(b.rf->read(b.kCount, rec));
        EXPECT_EQ(rec, b.record(b.kCount));
    }
    OpenedByAnother b;
    kbtest::ReadOnly readOnly(b.path);
    if (!readOnly.why().isEmpty()) GTEST_SKIP() << readOnly.why().toStdString();
    EXPECT_FALSE(b.rf->write(1, "LOST"));
    EXPECT_EQ(b.rf->change(), FileChange::ReadOnly);
    EXPECT_EQ(readBytes(b.path), b.original);
}

// The handler that keeps a read of a cut file from ending the program leaves every other SIGBUS as it
// was: a fault outside a record read still ends the program.
TEST(RecordFileChangedOutsideDeathTest, AnotherBusErrorStillEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OpenedByAnother b;  // installs the handler
    EXPECT_DEATH(
        {
            const int fd = ::open(QFile::encodeName(b.path).constData(), O_RDONLY);
            auto* p = static_cast<volatile char*>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
            if (::ftruncate(::open(QFile::encodeName(b.path).constData(), O_RDWR), 0) == 0)
                std::fprintf(stderr, "%d", p[4096]);
        },
        "");
}

TEST(Le16, LittleEndianSigned) {
    const std::pair<int16_t, QByteArray> cases[] = {
        {0, QByteArray("\x00\x00", 2)},     {-1, QByteArray("\xFF\xFF", 2)},
        {-2, QByteArray("\xFE\xFF", 2)},    {0x1234, QByteArray("\x34\x12", 2)},
        {32767, QByteArray("\xFF\x7F", 2)}, {-32768, QByteArray("\x00\x80", 2)},
    };
    for (auto [value, bytes] : cases) {
        EXPECT_EQ(le16(value), bytes);
        EXPECT_EQ(readLe16(bytes.constData()), value);
    }
}

TEST(SaveToFile, ReplacesTheFileByRenaming) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("ADDR.pnt"));
    const QString link = tmp.file(QStringLiteral("old"));
    writeBytes(path, "old contents");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    EXPECT_EQ(saveToFile(path, "new"), QString());
    EXPECT_EQ(readBytes(path), "new");
    // The old file was replaced, not written over: another name for it still holds the old bytes.
    EXPECT_EQ(readBytes(link), "old contents");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind

    EXPECT_EQ(saveToFile(tmp.file(QStringLiteral("NEW.gad")), QByteArray()), QString());
    EXPECT_TRUE(QFile::exists(tmp.file(QStringLiteral("NEW.gad"))));
}

TEST(SaveToFile, ReportsWhyItCannotWrite) {
    TempDir tmp;
    EXPECT_FALSE(saveToFile(tmp.file(QStringLiteral("missing/ADDR.pnt")), "x").isEmpty());
    writeBytes(tmp.file(QStringLiteral("plain")), "x");
    EXPECT_FALSE(saveToFile(tmp.file(QStringLiteral("plain/ADDR.pnt")), "x").isEmpty());
}

TEST(SaveToFile, UnwritableDirectoryKeepsTheOldFile) {
    TempDir tmp;
    const QString dir = tmp.file(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString path = dir + QStringLiteral("/ADDR.pnt");
    writeBytes(path, "old");
    const kbtest::ReadOnly readOnly(dir);
    if (!readOnly.why().isEmpty()) GTEST_SKIP() << readOnly.why().toStdString();
    EXPECT_FALSE(saveToFile(path, "new").isEmpty());
    EXPECT_EQ(readBytes(path), "old");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ADDR.pnt")});
}
