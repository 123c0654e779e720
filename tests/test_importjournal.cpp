// The journal of an import into the open book: its bytes, and what the next open makes of a journal a
// crash left behind (kept, taken back byte for byte, or cut short before the book was touched).
#include "data/datafiles.h"
#include "data/importjournal.h"
#include "records.h"
#include "testutil.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::words;

namespace {

QByteArray member(int16_t delmark, const QByteArray& name) {
    return kbtest::recordBytes(delmark, name, "ADDR " + name, QByteArray());
}

// A book of 10 members with 3, 6 and 9 deleted, as the files stand before an import of five members.
QByteArray bookBefore() {
    QByteArray out;
    for (int i = 1; i <= 10; ++i) out += member(i % 3 == 0 ? -1 : 0, "M" + QByteArray::number(i));
    return out;
}
QByteArray imported(int i) {
    return member(0, "NEW" + QByteArray::number(i));
}
QByteArray recordOf(const QByteArray& data, int n) {
    return data.mid(qsizetype(n - 1) * kRecordLength, kRecordLength);
}
const QByteArray orderBefore = words({1, 2, 4, 5, 7, 8, 10});

struct ImportJournalTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    QString data = tmp.file(u"ADDR.DAD"_s);
    QString order = tmp.file(u"ADDR.pnt"_s);
    QString jnl = tmp.file(u"ADDR.DAD.JNL"_s);

    // What the import writes down first: the old length, records 9, 6 and 3 (the deleted ones, last
    // deleted first) and the order file.
    ImportJournal journal() const {
        const QByteArray before = bookBefore();
        ImportJournal j;
        j.dataLength = before.size();
        for (int n : {9, 6, 3}) j.records.push_back({n, recordOf(before, n)});
        j.listPath = order;
        j.listExisted = true;
        j.listBytes = orderBefore;
        return j;
    }
    // The book part way through the import: the first `written` of its five records in place, and,
    // with `listWritten`, the new order file too.
    void putImport(int written, bool listWritten) const {
        QByteArray d = bookBefore();
        const int slots[] = {9, 6, 3, 11, 12};
        for (int i = 0; i < written; ++i) {
            const qsizetype at = qsizetype(slots[i] - 1) * kRecordLength;
            if (at < d.size())
                d.replace(at, kRecordLength, imported(i));
            else
                d += imported(i);
        }
        kbtest::writeBytes(data, d);
        kbtest::writeBytes(order, listWritten ? words({1, 2, 4, 5, 7, 8, 10, 9, 6, 3, 11, 12}) : orderBefore);
    }
    QString lastMessage() const {
        return scripted.msg.shown.empty() ? QString() : scripted.msg.shown.back().text;
    }
};

}  // namespace

// Read back as written, in either state; every cut and every flipped byte but the state byte is damage.
TEST_F(ImportJournalTest, TheBytesReadBackAndAnyCutOrFlippedByteIsDamage) {
    ImportJournal j = journal();
    j.listPath = u"/書類/住所/ADDR.pnt"_s;
    const QByteArray bytes = journalBytes(j);
    EXPECT_EQ(parseJournal(bytes), j);
    j.complete = true;
    const QByteArray complete = journalBytes(j);
    EXPECT_EQ(parseJournal(complete), j);
    ASSERT_EQ(complete.size(), bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (complete[i] != bytes[i]) {
            EXPECT_EQ(i, 9) << "only the state byte tells the states apart";
        }
        QByteArray flipped = bytes;
        flipped[i] = char(flipped[i] ^ 0x20);
        if (i != 9) {
            EXPECT_FALSE(parseJournal(flipped)) << "byte " << i;
        }
    }
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(parseJournal(bytes.left(cut))) << cut;
    // With nothing to put back, no list file before it and no records overwritten, it still reads.
    const ImportJournal empty;
    EXPECT_EQ(parseJournal(journalBytes(empty)), empty);
}

TEST_F(ImportJournalTest, ItLiesBesideTheFileTheDataPathLeadsTo) {
    kbtest::writeBytes(data, bookBefore());
    ASSERT_TRUE(QFile::link(data, tmp.file(u"LINK.DAD"_s)));
    EXPECT_EQ(importJournalPath(tmp.file(u"LINK.DAD"_s)), QFileInfo(data).canonicalFilePath() + u".JNL"_s);
    EXPECT_EQ(writeImportJournal(tmp.file(u"LINK.DAD"_s), journal()), QString());
    EXPECT_EQ(parseJournal(kbtest::readBytes(jnl)), journal());
    EXPECT_EQ(markImportComplete(data), QString());
    EXPECT_TRUE(parseJournal(kbtest::readBytes(jnl))->complete);
    EXPECT_TRUE(removeImportJournal(data));
    EXPECT_FALSE(QFileInfo::exists(jnl));
}

// Whatever the crash left of the import (nothing yet, some records, all of them, the order file too),
// a pending journal takes the book back to its bytes before the import; a second roll-back (a crash
// during the first) changes nothing more.
TEST_F(ImportJournalTest, APendingJournalTakesTheBookBackByteForByte) {
    const struct {
        int written;
        bool listWritten;
    } cases[] = {{0, false}, {2, false}, {4, false}, {5, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written << " records written, list " << c.listWritten);
        scripted.msg.shown.clear();
        putImport(c.written, c.listWritten);
        kbtest::writeBytes(jnl, journalBytes(journal()));
        EXPECT_EQ(recoverImport(scripted.seams(), data), ImportRecovery::RolledBack);
        EXPECT_EQ(kbtest::readBytes(data), bookBefore());
        EXPECT_EQ(kbtest::readBytes(order), orderBefore);
        EXPECT_FALSE(QFileInfo::exists(jnl));
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(lastMessage(), data +
                                     u"\r\nへの前回の取り込みは途中で終わっていたため，\r\n"
                                     u"取り込む前の状態に戻しました．"_s);
        EXPECT_EQ(scripted.msg.shown[0].title, u"File Conversion");
        EXPECT_EQ(rollBackImport(data, journal()), QString());
        EXPECT_EQ(kbtest::readBytes(data), bookBefore());
    }
    // A book that had no order file gets none back.
    putImport(5, true);
    ImportJournal j = journal();
    j.listExisted = false;
    j.listBytes.clear();
    kbtest::writeBytes(jnl, journalBytes(j));
    EXPECT_EQ(recoverImport(scripted.seams(), data), ImportRecovery::RolledBack);
    EXPECT_FALSE(QFileInfo::exists(order));
    EXPECT_EQ(kbtest::readBytes(data), bookBefore());
}

// A complete journal keeps the import; one cut short (the crash came while it was being written, so
// before any record) leaves the book as it is. Both go, and the user is told which it was.
TEST_F(ImportJournalTest, ACompleteJournalKeepsTheImportAndOneCutShortTouchesNothing) {
    ImportJournal complete = journal();
    complete.complete = true;
    const QByteArray pending = journalBytes(journal());
    const struct {
        QByteArray journal;
        ImportRecovery outcome;
        QString message;
    } cases[] = {
        {journalBytes(complete), ImportRecovery::Finished,
         u"への前回の取り込みは完了していました．\r\n取り込んだメンバーはそのまま残しています．"_s},
        {pending.left(pending.size() / 2), ImportRecovery::NotStarted,
         u"への前回の取り込みはメンバーを書き込む前に終わっていたため，\r\n"
         u"データファイルは取り込む前のままです．"_s},
        {QByteArray(), ImportRecovery::NotStarted, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        scripted.msg.shown.clear();
        putImport(5, true);
        const QByteArray dataNow = kbtest::readBytes(data), orderNow = kbtest::readBytes(order);
        kbtest::writeBytes(jnl, c.journal);
        EXPECT_EQ(recoverImport(scripted.seams(), data), c.outcome);
        EXPECT_EQ(kbtest::readBytes(data), dataNow);
        EXPECT_EQ(kbtest::readBytes(order), orderNow);
        EXPECT_FALSE(QFileInfo::exists(jnl));
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(lastMessage(), data + u"\r\n"_s + c.message);
        }
    }
    scripted.msg.shown.clear();
    EXPECT_EQ(recoverImport(scripted.seams(), data), ImportRecovery::None);
    EXPECT_TRUE(scripted.msg.shown.empty());
}

// A journal that does not fit the data file (shorter than its old length, a record past that end) is
// not applied: nothing is written, the journal stays, and the open is refused with the reason.
TEST_F(ImportJournalTest, AJournalThatDoesNotFitTheBookChangesNothing) {
    ImportJournal pastEnd = journal();
    pastEnd.records.push_back({11, imported(0)});
    for (const auto& [dataBytes, j] :
         {std::pair{bookBefore().left(5 * kRecordLength), journal()}, std::pair{bookBefore(), pastEnd}}) {
        scripted.msg.shown.clear();
        kbtest::writeBytes(data, dataBytes);
        kbtest::writeBytes(order, words({1, 2}));
        kbtest::writeBytes(jnl, journalBytes(j));
        EXPECT_EQ(recoverImport(scripted.seams(), data), ImportRecovery::Failed);
        EXPECT_EQ(kbtest::readBytes(data), dataBytes);
        EXPECT_EQ(kbtest::readBytes(order), words({1, 2}));
        EXPECT_EQ(kbtest::readBytes(jnl), journalBytes(j));
        EXPECT_TRUE(lastMessage().contains(u"取り込む前の状態に戻せませんでした．"_s))
            << lastMessage().toStdString();
        EXPECT_EQ(scripted.msg.shown.back().style, mb::Critical);
    }
}

// The open of the book does the recovery before it reads anything: the lists show the book before the
// import, the deleted members on the deleted list; a group file the import had rewritten is read as
// it was put back. A journal it cannot put back keeps the book closed.
TEST_F(ImportJournalTest, TheOpenPutsTheBookBackBeforeItListsIt) {
    PlainListBox main;
    AddressBook ab;
    ab.seams = scripted.seams();
    ab.mainlist = &main;
    ab.curdir = tmp.path();
    auto entries = [](const ListBox& list) {
        std::vector<int> out;
        for (int i = 0; i < list.count(); ++i) out.push_back(list.data(i));
        return out;
    };

    putImport(4, true);
    kbtest::writeBytes(jnl, journalBytes(journal()));
    ASSERT_TRUE(loaddata(ab, data, 0));
    EXPECT_EQ(entries(main), (std::vector<int>{1, 2, 4, 5, 7, 8, 10}));
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(ab.reccount, 10);
    ASSERT_EQ(scripted.msg.shown.size(), 1u) << "no numbers skipped: " << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(u"取り込む前の状態に戻しました"_s));
    closedata(ab);

    // Into a group: the group file had been rewritten with the new members.
    const QString group = tmp.file(u"FRIENDS.GAD"_s);
    const QByteArray groupBefore = groupFileBytes(u"ADDR.DAD"_s, {2, 1});
    putImport(5, false);
    kbtest::writeBytes(group, groupFileBytes(u"ADDR.DAD"_s, {2, 1, 9, 6, 3, 11, 12}));
    ImportJournal j = journal();
    j.listPath = group;
    j.listBytes = groupBefore;
    kbtest::writeBytes(jnl, journalBytes(j));
    scripted.msg.shown.clear();
    ASSERT_TRUE(loaddata(ab, group, 0));
    EXPECT_EQ(kbtest::readBytes(group), groupBefore);
    EXPECT_EQ(kbtest::readBytes(data), bookBefore());
    EXPECT_EQ(entries(main), (std::vector<int>{2, 1}));
    ASSERT_EQ(scripted.msg.shown.size(), 1u) << "no numbers skipped: " << lastMessage().toStdString();
    closedata(ab);

    kbtest::writeBytes(data, bookBefore().left(kRecordLength));
    kbtest::writeBytes(jnl, journalBytes(journal()));
    EXPECT_FALSE(loaddata(ab, data, 0));
    EXPECT_FALSE(ab.isOpen());
    EXPECT_TRUE(QFileInfo::exists(jnl));
}
