// A full disk and a read-only one under the writers: every failed write keeps the old bytes, is told
// where the program tells, and is not taken for done.
#include "convert/bookimport.h"
#include "data/datafiles.h"
#include "mainwindow/application.h"
#include "platform/core/cp932.h"
#include "records.h"
#include "sidetest.h"
#include "smalldisk.h"
#include "testutil.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;
using kbtest::words;
using kbtest::wordsOf;

namespace {

using sidetest::dataFile;
using sidetest::entries;

struct FullDisk : ::testing::Test {
    kbtest::SmallDisk disk;
    ScriptedSeams scripted;
    AddressBook ab;
    PlainListBox main;

    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        ab.seams = scripted.seams();
        ab.mainlist = &main;
        ab.curdir = disk.path() + u'/';
    }
    QString file(const QString& n) const { return disk.file(n); }
    QByteArray bytes(const QString& n) const { return kbtest::readBytes(file(n)); }
    void put(const QString& n, const QByteArray& b) const { kbtest::writeBytes(file(n), b); }
};

TEST_F(FullDisk, AWholeFileRewriteThatDoesNotFitKeepsTheOldFileAndSaysWhy) {
    // Every rewrite goes this way: order, group, settings and sender files, conversion targets.
    const QByteArray old = "old bytes";
    put(u"TARGET.CSV"_s, old);
    disk.fill();
    const QString why = saveToFile(file(u"TARGET.CSV"_s), QByteArray(100, 'n'));
    EXPECT_FALSE(why.isEmpty()) << "a write the disk did not take is not reported as done";
    EXPECT_EQ(bytes(u"TARGET.CSV"_s), old);
    disk.empty();
    EXPECT_EQ(saveToFile(file(u"TARGET.CSV"_s), QByteArray(100, 'n')), QString());
    EXPECT_EQ(bytes(u"TARGET.CSV"_s), QByteArray(100, 'n'));
}

TEST_F(FullDisk, TheListStateSaveKeepsTheOldOrderFileAndEveryMemberWhole) {
    put(u"ADDR.DAD"_s, dataFile(5));
    put(u"ADDR.pnt"_s, words({1, 2, 3, 4, 5}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    // Member 2 deleted, member 5 moved to the top.
    ab.deletedlist->append(main.text(1), 2);
    main.remove(1);
    main.remove(3);
    main.insert(0, sj(u"会員5"_s), 5);
    disk.fill();

    EXPECT_FALSE(saveliststate(ab)) << "a save that did not happen is not reported as done";
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].title, u"File Save Error");
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({1, 2, 3, 4, 5}));
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(u".filler"_s);
    EXPECT_EQ(left, (QStringList{u"ADDR.DAD"_s, u"ADDR.DAD.LCK"_s, u"ADDR.pnt"_s}))
        << "no temporary file is left behind";

    // The mark, written in place, took no new space: member 2 is deleted, the others keep their places.
    closedata(ab);
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(entries(main), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(entries(*ab.deletedlist), std::vector<int>{2});
}

TEST_F(FullDisk, ANewMemberThatDoesNotFitIsToldAndTheDataFileStaysAsItWas) {
    // 8 records end 400 bytes before a page boundary: the disk takes part of a ninth and then no more.
    put(u"ADDR.DAD"_s, dataFile(8));
    put(u"ADDR.pnt"_s, words({1, 2, 3, 4, 5, 6, 7, 8}));
    MainWindow win(ab);
    win.initrireki(QDate(2026, 12, 20));
    ASSERT_TRUE(win.openPath(file(u"ADDR.DAD"_s), 7));
    const QByteArray before = bytes(u"ADDR.DAD"_s);
    disk.fill();

    win.newMember();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"Disk is full.  Continue?");
    EXPECT_EQ(scripted.msg.shown[0].title, u"Disk Error");
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), before) << "no part of the new record is left at the end";
    EXPECT_EQ(entries(win.mainlist()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // With space again, the next new member is record 9, whole.
    disk.empty();
    scripted.msg.shown.clear();
    win.newMember();
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).size(), 9 * kRecordLength);
    EXPECT_EQ(entries(win.mainlist()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// An import into the open book that the disk cannot take: with no room for its journal nothing is
// written at all; with room for the journal but not the records, the deleted member's record it had
// taken gets its old bytes back, the file its old length, and the lists are as they were. Either way
// no journal is left to take anything back at the next open.
TEST_F(FullDisk, AnImportThatDoesNotFitLeavesTheBookAsItWas) {
    put(u"ADDR.DAD"_s, dataFile(8, {2}));
    put(u"ADDR.pnt"_s, words({1, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    ASSERT_EQ(entries(*ab.deletedlist), (std::vector<int>{2}));
    const QByteArray data = bytes(u"ADDR.DAD"_s), order = bytes(u"ADDR.pnt"_s);
    QByteArray records;
    for (int i = 0; i < 3; ++i) records += kbtest::recordBytes(0, "NEW", "ADDR", QByteArray(), "2026-12-20");

    for (const bool roomForJournal : {false, true}) {
        SCOPED_TRACE(roomForJournal ? "room for the journal" : "no room at all");
        scripted.msg.shown.clear();
        disk.fill();
        // One page: the journal's; the three records need another beyond the file's last one.
        if (roomForJournal) disk.release(4096);
        EXPECT_FALSE(addToBook(ab, records));
        ASSERT_FALSE(scripted.msg.shown.empty());
        if (roomForJournal) {
            EXPECT_EQ(scripted.msg.shown.back().title, u"Disk Error");
        } else {
            EXPECT_TRUE(scripted.msg.shown.back().text.startsWith(file(u"ADDR.DAD.JNL"_s) + u"\r\n"_s))
                << scripted.msg.shown.back().text.toStdString();
            EXPECT_TRUE(scripted.msg.shown.back().text.endsWith(u"データファイルは変更していません．"_s));
        }
        EXPECT_EQ(bytes(u"ADDR.DAD"_s), data);
        EXPECT_EQ(bytes(u"ADDR.pnt"_s), order);
        EXPECT_FALSE(QFileInfo::exists(file(u"ADDR.DAD.JNL"_s)));
        EXPECT_EQ(entries(main), (std::vector<int>{1, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2}));
        EXPECT_EQ(ab.reccount, 8);
        disk.empty();
    }
}

TEST_F(FullDisk, AGroupSavedOnAFullDiskLeavesTheOldGroupFile) {
    put(u"ADDR.DAD"_s, dataFile(4));
    const QByteArray old = groupFileBytes(u"ADDR.DAD"_s, {4, 1});
    put(u"OLD.GAD"_s, old);
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    disk.fill();
    EXPECT_FALSE(writegroupfile(ab, u"OLD.GAD"_s, false));
    EXPECT_EQ(bytes(u"OLD.GAD"_s), old);
}

TEST_F(FullDisk, TheSettingsFileAtShutDownKeepsItsOldBytes) {
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"ADDR.pnt"_s, words({3, 2, 1}));
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    const QByteArray ini =
        cp932::encode(u"[myaddress]\r\n@ME.MYD, 1\r\n\r\n[address]\r\n@ADDR.DAD, 1\r\n"_s.replace(
            u"@"_s, disk.path() + u'/')) +
        // Longer than the block that closing the book gives back (its lock file's), so that the disk is
        // still too full for the new settings file.
        "\r\n[option]\r\n1=" + QByteArray(6000, '9') + "\r\n";
    put(u"SUMIKADO.INI"_s, ini);
    Application app(scripted.seams(), disk.path(), QString());
    ASSERT_TRUE(app.start(false));
    app.window().mainlist().setCurrentIndex(2);
    disk.fill();
    app.shutdown();
    EXPECT_EQ(bytes(u"SUMIKADO.INI"_s), ini);
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({3, 2, 1}));
    // The order file's failure is told; the settings file's is not (there is nobody left to tell).
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].title, u"File Save Error");
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"ADDR.pnt"_s));
}

TEST_F(FullDisk, ABookOnAReadOnlyDiskIsToldAndNothingChanges) {
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"ADDR.pnt"_s, words({2, 1, 3}));
    ASSERT_TRUE(disk.makeReadOnly());
    scripted.msg.answers = {mb::Cancel};
    EXPECT_FALSE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"Can't open your file for that type of access.");
    EXPECT_EQ(scripted.msg.shown[0].title, u"Disk Error");
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), dataFile(3));
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({2, 1, 3}));
    EXPECT_FALSE(ab.isOpen());
}

}  // namespace
