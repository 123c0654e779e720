// Opening data and group files and writing the list state back, checked on the bytes of the files.
#include "data/datafiles.h"
#include "data/fileops.h"
#include "platform/core/cp932.h"
#include "platform/core/paths.h"
#include "records.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;
using kbtest::words;
using kbtest::wordsOf;

namespace {

QByteArray record(int16_t delmark, const QString& name, const QString& addr = QString()) {
    return kbtest::recordBytes(delmark, sj(name), sj(addr), QByteArray());
}

// Records 1..n named "M1".."Mn", with the given ones deleted.
QByteArray dataFile(int n, std::initializer_list<int> deleted = {}) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) {
        const bool del = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
        out += record(del ? -1 : 0, QStringLiteral("M%1").arg(i), QStringLiteral(u"住所%1").arg(i));
    }
    return out;
}

std::vector<int> entries(const ListBox& list) {
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.data(i));
    return out;
}

struct Fixture : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    PlainListBox main;
    AddressBook ab;
    QStringList captions;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.mainlist = &main;
        ab.curdir = tmp.path();
        ab.hooks.setMainCaption = [this](const QString& c) { captions << c; };
    }
    QString file(const QString& n) const { return tmp.file(n); }
    QByteArray bytes(const QString& n) const { return kbtest::readBytes(file(n)); }
    void put(const QString& n, const QByteArray& b) const { kbtest::writeBytes(file(n), b); }
    int16_t delmarkOf(const QString& n, int rec) const {
        return readLe16(bytes(n).constData() + (rec - 1) * kRecordLength);
    }
};

using LoadData = Fixture;

TEST_F(LoadData, OrderFileThenUnlistedMembersThenDeleted) {
    put(u"ADDR.DAD"_s, dataFile(10, {2}));
    put(u"ADDR.pnt"_s, words({7, 3, 5}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(entries(main), (std::vector<int>{7, 3, 5, 1, 4, 6, 8, 9, 10}));
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2}));
    EXPECT_EQ(ab.parentlist->count(), 0);
    EXPECT_EQ(main.text(0), "M7");
    EXPECT_EQ(ab.deletedlist->text(0), sj(u"M2/ 住所2"_s));
    EXPECT_EQ(main.currentIndex(), 0);
    EXPECT_EQ(ab.selidx, std::vector<int>{0});
    EXPECT_EQ(captions.last(), tmp.path() + u"ADDR.DAD"_s);
    EXPECT_TRUE(scripted.msg.shown.empty());

    // The list state written back: the members added to the end enter the order file.
    ASSERT_TRUE(saveliststate(ab));
    EXPECT_EQ(wordsOf(bytes(u"ADDR.pnt"_s)), (std::vector<int>{7, 3, 5, 1, 4, 6, 8, 9, 10}));
}

TEST_F(LoadData, GroupListsItsMembersAndPutsTheOthersOnTheParentList) {
    put(u"ADDR.DAD"_s, dataFile(10, {2}));
    put(u"ADDR.pnt"_s, words({7, 3, 5}));
    put(u"FRIENDS.GAD"_s, words({65, 68, 68, 82, 46, 68, 65, 68, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 3}));
    ASSERT_TRUE(loaddata(ab, file(u"friends.gad"_s), 0));
    EXPECT_TRUE(ab.groupmode);
    EXPECT_EQ(ab.groupname, u"FRIENDS.GAD"_s);
    EXPECT_EQ(ab.parentname, u"ADDR.DAD"_s);
    EXPECT_EQ(entries(main), (std::vector<int>{7, 3}));
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2}));
    EXPECT_EQ(entries(*ab.parentlist), (std::vector<int>{1, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(captions.last(), tmp.path() + u"FRIENDS.GAD"_s);
}

TEST_F(LoadData, GroupFileWriterAndRewriteKeepTheHeadBytes) {
    put(u"ADDR.DAD"_s, dataFile(10));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    ab.selidx = {6, 2};
    ASSERT_TRUE(writegroupfile(ab, QStringLiteral("SEL.GAD"), true));
    const QByteArray expected =
        words({65, 68, 68, 82, 46, 68, 65, 68, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 3});
    EXPECT_EQ(bytes(u"SEL.GAD"_s), expected);

    // Opened, the group is written back as it was; an untouched placeholder at the end is left out.
    ASSERT_TRUE(loaddata(ab, file(u"SEL.GAD"_s), 0));
    ASSERT_TRUE(savelistorder(ab));
    EXPECT_EQ(bytes(u"SEL.GAD"_s), expected);
    AddressRecord ph = AddressRecord::placeholder(QDate(2026, 12, 20));
    ab.writeRecord(11, ph);
    ab.reccount = 11;
    main.append(placeholderName(), 11);
    ASSERT_TRUE(savelistorder(ab));
    EXPECT_EQ(bytes(u"SEL.GAD"_s), expected);
}

// Only the untouched new member at the end of the file is left out of a group: a member elsewhere that
// happens to be named like the placeholder stays, wherever it stands in the list.
TEST_F(LoadData, GroupKeepsAMemberNamedLikeThePlaceholderThatIsNotTheLastRecord) {
    QByteArray data = dataFile(10);
    data.replace(3 * kRecordLength, kRecordLength, record(0, u"氏名"_s, u"宛先住所"_s));
    put(u"ADDR.DAD"_s, data);
    const QByteArray group = groupFileBytes(u"ADDR.DAD"_s, {7, 4, 3});
    put(u"G.GAD"_s, group);
    ASSERT_TRUE(loaddata(ab, file(u"G.GAD"_s), 0));
    ASSERT_EQ(main.text(1), placeholderName());
    ASSERT_TRUE(savelistorder(ab));
    EXPECT_EQ(bytes(u"G.GAD"_s), group);
}

TEST_F(LoadData, NewEmptyFileGetsThePlaceholderAndAnOrderFile) {
    put(u"NEW.pnt"_s, words({5, 6}));  // a stale order file of the same base name goes with the new file
    ASSERT_TRUE(loaddata(ab, file(u"new.dad"_s), -1));
    const QByteArray data = bytes(u"NEW.DAD"_s);
    ASSERT_EQ(data.size(), kRecordLength);
    EXPECT_EQ(data, AddressRecord::placeholder(QDate(2026, 12, 20)).pack());
    EXPECT_EQ(data.mid(2, 10), "2026-12-20");
    EXPECT_EQ(entries(main), std::vector<int>{1});
    EXPECT_EQ(main.text(0), sj(u"氏名"_s));
    EXPECT_EQ(
        QDir(tmp.path()).entryList(QDir::Files),
        (QStringList{QStringLiteral("NEW.DAD"), QStringLiteral("NEW.DAD.LCK"), QStringLiteral("NEW.pnt")}))
        << "the new book is locked while it is open";
    EXPECT_EQ(bytes(u"NEW.pnt"_s), words({1}));
}

TEST_F(LoadData, NewFileOverAnExistingOneAsksAndNoKeepsIt) {
    put(u"ADDR.DAD"_s, dataFile(3));
    scripted.msg.answers = {mb::No};
    EXPECT_FALSE(loaddata(ab, file(u"ADDR.DAD"_s), -1));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].title, u"OVERWRITE Confirmation"_s);
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), dataFile(3));
    EXPECT_FALSE(ab.isOpen());

    scripted.msg.answers = {mb::Yes};
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), -1));
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).size(), kRecordLength);
}

TEST_F(LoadData, MissingOrderFileIsRebuiltInRecordOrder) {
    put(u"ADDR.DAD"_s, dataFile(4, {3}));
    put(u"ADDR.pnt"_s, QByteArray());
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(wordsOf(bytes(u"ADDR.pnt"_s)), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(LoadData, RecentFileTakesItsSavedPositionAndLeavesTheList) {
    put(u"A.DAD"_s, dataFile(5));
    put(u"B.DAD"_s, dataFile(5));
    ab.recent.append(tmp.path() + u"A.DAD"_s, 3);
    ab.recent.append(tmp.path() + u"B.DAD"_s, 40);  // beyond the list: opens at entry 0
    ASSERT_TRUE(loaddata(ab, file(u"A.DAD"_s), 0));
    EXPECT_EQ(main.currentIndex(), 3);
    ASSERT_EQ(ab.recent.count(), 1);

    main.setCurrentIndex(2);
    ASSERT_TRUE(loaddata(ab, file(u"B.DAD"_s), 0));
    EXPECT_EQ(main.currentIndex(), 0);
    // Leaving A put it back on top with the position it was left at.
    ASSERT_EQ(ab.recent.count(), 1);
    EXPECT_EQ(ab.recent.entries()[0].path, tmp.path() + u"A.DAD"_s);
    EXPECT_EQ(ab.recent.entries()[0].position, 2);
}

// A saved position is an index into the list: the last entry is taken, one past it and beyond open at
// the first entry.
TEST_F(LoadData, SavedPositionAtTheEndOfTheListAndBeyondIt) {
    const struct { int saved, opened; } cases[] = {{4, 4}, {5, 0}, {6, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const QString name = QStringLiteral("P%1.DAD").arg(c.saved);
        put(name, dataFile(5));
        put(QStringLiteral("P%1.pnt").arg(c.saved), words({5, 4, 3, 2, 1}));
        ab.recent.append(tmp.path() + name, c.saved);
        ASSERT_TRUE(loaddata(ab, file(name), 0));
        EXPECT_EQ(main.currentIndex(), c.opened);
        EXPECT_EQ(ab.selidx, std::vector<int>{c.opened});
    }
}

TEST_F(LoadData, NewFileNamedInTheRecentListOpensItsContents) {
    put(u"A.DAD"_s, dataFile(5));
    ab.recent.append(tmp.path() + u"A.DAD"_s, 1);
    ASSERT_TRUE(loaddata(ab, file(u"A.DAD"_s), -1));
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_EQ(main.count(), 5);
    EXPECT_EQ(bytes(u"A.DAD"_s), dataFile(5));
}

TEST_F(LoadData, RefusalsLeaveTheOpenFileAsItWas) {
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"OTHER.MAD"_s, dataFile(3));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    const std::vector<int> before = entries(main);

    EXPECT_FALSE(loaddata(ab, tmp.path(), 0));  // a folder without a name: refused without a word
    EXPECT_FALSE(loaddata(ab, tmp.path(), -1));
    EXPECT_EQ(scripted.beeper.count, 0);
    EXPECT_FALSE(loaddata(ab, file(u"OTHER.MAD"_s), 0));  // wrong extension: a beep
    EXPECT_EQ(scripted.beeper.count, 1);
    EXPECT_FALSE(loaddata(ab, file(u"NEW.GAD"_s), -1));  // a new group file, which has no parent: a beep
    EXPECT_EQ(scripted.beeper.count, 2);
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_FALSE(loaddata(ab, file(u"GONE.DAD"_s), 0));  // missing: the not-found message
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, tmp.path() + QStringLiteral(u"GONE.DAD\r\nは見つかりません"));
    QDir().mkpath(tmp.path() + u"sub"_s);
    kbtest::writeBytes(tmp.path() + u"sub/ADDR.DAD"_s, dataFile(1));
    EXPECT_FALSE(loaddata(ab, tmp.path() + u"sub/ADDR.DAD"_s, 0));  // same name from elsewhere

    EXPECT_EQ(ab.parentname, u"ADDR.DAD"_s);
    EXPECT_EQ(ab.curdir, tmp.path());
    EXPECT_EQ(entries(main), before);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("ADDR.DAD"), QStringLiteral("ADDR.DAD.LCK"),
                           QStringLiteral("ADDR.pnt"), QStringLiteral("OTHER.MAD")}));
}

TEST_F(LoadData, DeletionMarksOfTheDeletedListAreWrittenAsFFFFAndNothingElseOfTheRecord) {
    // Records 2 and 4 are stored deleted with marks other than FF FF (any negative mark means deleted);
    // the user deletes record 3 and record 4 leaves the deleted list. Records 2 and 3 are written
    // FF FF, the only deleted mark the program writes; record 4 and every other byte stay as stored.
    QByteArray data = dataFile(4);
    putLe16(data.data() + kRecordLength, -2);
    data[3 * kRecordLength] = char(0xE9);
    data[3 * kRecordLength + 1] = char(0xD2);
    put(u"ADDR.DAD"_s, data);
    put(u"ADDR.pnt"_s, words({1, 3}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2, 4}));
    ab.deletedlist->remove(1);
    ab.deletedlist->append("M3", 3);
    main.remove(1);
    ASSERT_TRUE(saveliststate(ab));
    QByteArray expected = data;
    for (int rec : {2, 3}) {
        expected[(rec - 1) * kRecordLength] = char(0xFF);
        expected[(rec - 1) * kRecordLength + 1] = char(0xFF);
    }
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).toHex(' '), expected.toHex(' '));
}

// A run ended between two writes must leave every member as before or as after: the deletion marks are
// on the storage device before the order (or group) file that no longer lists those members replaces
// the old one, and a new file's first record exists before an order file names it.
TEST_F(LoadData, DeletionMarksReachTheDiskBeforeTheListFileIsReplaced) {
    for (const QString& open : {u"ADDR.DAD"_s, u"G.GAD"_s}) {
        SCOPED_TRACE(open.toStdString());
        put(u"ADDR.DAD"_s, dataFile(4));
        put(u"ADDR.pnt"_s, words({1, 2, 3, 4}));
        put(u"G.GAD"_s, groupFileBytes(u"ADDR.DAD"_s, {4, 2, 3}));
        ASSERT_TRUE(loaddata(ab, file(open), 0));
        const QString list = open == u"G.GAD"_s ? open : u"ADDR.pnt"_s;
        {
            kbtest::FileOpLog log;
            ASSERT_TRUE(saveliststate(ab));
            EXPECT_EQ(log.ops, QStringList{u"replace "_s + list}) << "nothing deleted: no mark, no sync";
        }
        ab.deletedlist->append("M3", 3);
        main.remove(2);
        ab.deletedlist->append("M2", 2);
        main.remove(1);
        kbtest::FileOpLog log;
        ASSERT_TRUE(saveliststate(ab));
        EXPECT_EQ(log.ops, (QStringList{u"write ADDR.DAD"_s, u"write ADDR.DAD"_s, u"sync ADDR.DAD"_s,
                                        u"replace "_s + list}));
        closedata(ab);
    }

    kbtest::FileOpLog log;
    ASSERT_TRUE(loaddata(ab, file(u"NEW.DAD"_s), -1));
    EXPECT_EQ(log.ops, (QStringList{u"write NEW.DAD"_s, u"replace NEW.pnt"_s}));
}

TEST_F(LoadData, AMarkedMemberStillInTheOrderFileLoadsAsDeletedAndTheOthersKeepTheirPlaces) {
    // What a save cut off between the deletion marks and the order file leaves behind.
    put(u"ADDR.DAD"_s, dataFile(6, {2, 5}));
    put(u"ADDR.pnt"_s, words({6, 5, 4, 3, 2, 1}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(entries(main), (std::vector<int>{6, 4, 3, 1}));
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2, 5}));
    EXPECT_TRUE(scripted.msg.shown.empty()) << "nothing is damaged: no message";
    ASSERT_TRUE(saveliststate(ab));
    EXPECT_EQ(wordsOf(bytes(u"ADDR.pnt"_s)), (std::vector<int>{6, 4, 3, 1}));
}

// Damaged and foreign files.

TEST_F(LoadData, PartialLastRecordAndOddOrderFileAreIgnored) {
    put(u"ADDR.DAD"_s, dataFile(3) + QByteArray(100, 'x'));
    put(u"ADDR.pnt"_s, words({3, 1}) + QByteArray(1, '\x02'));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(ab.reccount, 3);
    EXPECT_EQ(entries(main), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(scripted.msg.shown.empty());
}

TEST_F(LoadData, GroupNamingRecordsBeyondTheEndOrTwiceIsToldOnce) {
    put(u"ADDR.DAD"_s, dataFile(5));
    put(u"G.GAD"_s, groupFileBytes(QStringLiteral("ADDR.DAD"), {4, 99, 4, -3, 0, 2}));
    ASSERT_TRUE(loaddata(ab, file(u"G.GAD"_s), 0));
    EXPECT_EQ(entries(main), (std::vector<int>{4, 2}));
    EXPECT_EQ(entries(*ab.parentlist), (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"4件"_s)) << scripted.msg.shown[0].text.toStdString();
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
}

// Each member is listed once, at its first place in the order; a number beyond the file or named again
// after it was listed is told, while a marked member named twice goes to the deleted list unsaid.
TEST_F(LoadData, AnOrderNamingMembersTwiceOrBeyondTheEndListsEachAtItsFirstPlace) {
    put(u"ADDR.DAD"_s, dataFile(6, {2, 5}));
    put(u"ADDR.pnt"_s, words({6, 2, 9, 6, 2, 3, 0, 1, 3}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(entries(main), (std::vector<int>{6, 3, 1, 4}));
    EXPECT_EQ(main.text(1), "M3");
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2, 5}));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"順序ファイル"_s));
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"の4件"_s)) << scripted.msg.shown[0].text.toStdString();
}

TEST_F(LoadData, OrderFileLargerThanTheListLimitStillLoads) {
    put(u"ADDR.DAD"_s, dataFile(3));
    QByteArray order;
    for (int i = 0; i < 12000; ++i) order += words({i % 3 + 1});
    put(u"ADDR.pnt"_s, order);
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    EXPECT_EQ(entries(main), (std::vector<int>{1, 2, 3}));
}

TEST_F(LoadData, GroupHeadWithoutTerminatorOrWithAPathIsRefusedAndCreatesNothing) {
    struct Case {
        const char* why;
        QByteArray bytes;
        QString shownName;
    } cases[] = {
        {"twenty letters, no terminator", groupFileBytes(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), {1}),
         QStringLiteral("ABCDEFGHIJKLMNOPQRST")},
        {"path separator", groupFileBytes(QStringLiteral("../X.DAD"), {1}), QStringLiteral("../X.DAD")},
        {"backslash", groupFileBytes(QStringLiteral("..\\X.DAD"), {1}), QStringLiteral("..\\X.DAD")},
        {"dot-dot", groupFileBytes(QStringLiteral(".."), {1}), QStringLiteral("..")},
        {"empty head", QByteArray(4, '\0'), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        scripted.msg.shown.clear();
        put(u"G.GAD"_s, c.bytes);
        const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_FALSE(loaddata(ab, file(u"G.GAD"_s), 0));
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text,
                  tmp.path() + c.shownName + QStringLiteral(u"\r\nは見つかりません"));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_FALSE(QFile::exists(tmp.path() + u"../X.DAD"_s));
        EXPECT_FALSE(ab.isOpen());
    }
}

TEST_F(LoadData, ParentNamedInUpperCaseIsFoundInLowerCase) {
    put(u"addr.dad"_s, dataFile(3));
    put(u"G.GAD"_s, groupFileBytes(QStringLiteral("ADDR.DAD"), {2}));
    ASSERT_TRUE(loaddata(ab, file(u"G.GAD"_s), 0));
    EXPECT_EQ(entries(main), std::vector<int>{2});
    ASSERT_TRUE(savelistorder(ab));
    EXPECT_FALSE(QFile::exists(file(u"ADDR.DAD"_s)));
}

// A bare name is looked up exactly first, then in any mix of cases: a lookup that only tried the
// upper- or the lower-case form would miss a file spelt "Addr.Dad".
TEST_F(LoadData, ANameIsFoundInAnyCaseAndAnExactSpellingComesFirst) {
    put(u"Addr.Dad"_s, dataFile(1));
    put(u"x.dad"_s, dataFile(1));
    put(u"X.DAD"_s, dataFile(2));
    const struct {
        QString asked, found;
    } cases[] = {
        {u"ADDR.DAD"_s, u"Addr.Dad"_s}, {u"addr.dad"_s, u"Addr.Dad"_s}, {u"aDDR.dAD"_s, u"Addr.Dad"_s},
        {u"Addr.Dad"_s, u"Addr.Dad"_s}, {u"x.dad"_s, u"x.dad"_s},       {u"X.DAD"_s, u"X.DAD"_s},
        {u"NONE.DAD"_s, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::findInDir(tmp.path(), c.asked), c.found.isEmpty() ? QString() : file(c.found))
            << c.asked.toStdString();
}

TEST_F(LoadData, DataFileOfMoreThan32767RecordsIsRefused) {
    QFile f(file(u"BIG.DAD"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(kMaxRecords + 1) * kRecordLength));
    f.close();
    EXPECT_FALSE(loaddata(ab, file(u"BIG.DAD"_s), 0));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"32767"_s));
    EXPECT_FALSE(QFile::exists(file(u"BIG.pnt"_s)));
}

TEST_F(LoadData, SaveFailureLeavesTheOldOrderFile) {
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"ADDR.pnt"_s, words({3, 2, 1}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    main.remove(0);
    {
        const kbtest::ReadOnly readOnly(tmp.path());
        if (!readOnly.why().isEmpty()) GTEST_SKIP() << readOnly.why().toStdString();
        EXPECT_FALSE(savelistorder(ab)) << "a save that could not write must not claim success";
    }
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({3, 2, 1}));
    ASSERT_TRUE(savelistorder(ab));
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({2, 1}));
}

}  // namespace

namespace {

using LoadDataRefusal = Fixture;

// Whatever a group file names that is not a whole data file of its folder is refused without a byte
// written: the open would otherwise write a placeholder record into it.
TEST_F(LoadDataRefusal, GroupParentThatIsNoDataFileIsNotFoundAndNothingIsWritten) {
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"ADDR.pnt"_s, words({3, 1, 2}));
    put(u"ME.MYD"_s, sj(u"〒100 東京都千代田区"_s).leftJustified(202, ' '));
    put(u"LIST.CSV"_s, sj(u"\"山田\",\"東京都\"\r\n"_s));
    put(u"EMPTY.DAD"_s, QByteArray());
    put(u"ODD.DAD"_s, dataFile(1) + "x");
    QDir(tmp.path()).mkdir(u"DIR.DAD"_s);
    const QString names[] = {u"ME.MYD"_s,    u"ADDR.pnt"_s, u"G.GAD"_s,  u"LIST.CSV"_s,
                             u"EMPTY.DAD"_s, u"ODD.DAD"_s,  u"DIR.DAD"_s};
    for (const QString& parent : names) {
        SCOPED_TRACE(parent.toStdString());
        scripted.msg.shown.clear();
        put(u"G.GAD"_s, groupFileBytes(parent, {1, 2}));
        const auto before = kbtest::snapshotDir(tmp.path());
        EXPECT_FALSE(loaddata(ab, file(u"G.GAD"_s), 0));
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text,
                  tmp.path() + parent +
                      (parent == u"DIR.DAD"_s ? u"\r\nは通常のファイルではありません\r\n（フォルダです）"_s
                                              : u"\r\nは見つかりません"_s));
        EXPECT_FALSE(ab.isOpen());
        EXPECT_EQ(kbtest::snapshotDir(tmp.path()), before);
    }
    // A real data file named in lower case letters of another spelling still opens.
    put(u"G.GAD"_s, groupFileBytes(u"addr.DAD"_s, {2}));
    ASSERT_TRUE(loaddata(ab, file(u"G.GAD"_s), 0));
    EXPECT_EQ(entries(main), std::vector<int>{2});
}

TEST_F(LoadDataRefusal, DataFileShorterThanOneRecordIsDamagedNotEmpty) {
    for (int size : {1, kRecordLength - 1}) {
        SCOPED_TRACE(size);
        scripted.msg.shown.clear();
        const QByteArray damaged = dataFile(1).left(size);
        put(u"ADDR.DAD"_s, damaged);
        EXPECT_FALSE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_TRUE(scripted.msg.shown[0].text.startsWith(tmp.path() + u"ADDR.DAD\r\nは壊れています"_s))
            << scripted.msg.shown[0].text.toStdString();
        EXPECT_EQ(bytes(u"ADDR.DAD"_s), damaged);
        EXPECT_FALSE(QFile::exists(file(u"ADDR.pnt"_s)));
        EXPECT_FALSE(ab.isOpen());
    }
}

// A data file that passes every check but cannot be opened for writing: the user is told and gives up,
// nothing is written into it, the previous file's list state is on disk, and no lock is left behind.
TEST_F(LoadDataRefusal, DataFileThatCannotBeOpenedForWritingIsToldAndLeavesNoLock) {
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"ADDR.pnt"_s, words({3, 1, 2}));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    main.remove(0);
    put(u"OTHER.DAD"_s, dataFile(2));
    const kbtest::ReadOnly readOnly(file(u"OTHER.DAD"_s));
    if (!readOnly.why().isEmpty()) GTEST_SKIP() << readOnly.why().toStdString();
    scripted.msg.answers = {mb::Cancel};
    EXPECT_FALSE(loaddata(ab, file(u"OTHER.DAD"_s), 0));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"Can't open your file for that type of access."_s);
    EXPECT_EQ(scripted.msg.shown[0].title, u"Disk Error"_s);
    EXPECT_EQ(bytes(u"OTHER.DAD"_s), dataFile(2));
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({1, 2}));
    EXPECT_EQ(
        QDir(tmp.path()).entryList(QDir::Files),
        (QStringList{QStringLiteral("ADDR.DAD"), QStringLiteral("ADDR.pnt"), QStringLiteral("OTHER.DAD")}));
}

TEST_F(LoadDataRefusal, FifoAsOrderOrGroupFileIsNotFoundWithoutBlocking) {
    put(u"ADDR.DAD"_s, dataFile(2));
    for (const QString& fifo : {u"ADDR.pnt"_s, u"G.GAD"_s}) {
        SCOPED_TRACE(fifo.toStdString());
        scripted.msg.shown.clear();
        kbtest::FifoGuard guard(file(fifo));
        const QString opened = fifo.endsWith(u".pnt"_s) ? u"ADDR.DAD"_s : fifo;
        EXPECT_FALSE(loaddata(ab, file(opened), 0));
        ASSERT_FALSE(guard.fired()) << "the open blocked on the FIFO";
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text,
                  file(fifo) + u"\r\nは通常のファイルではありません\r\n（名前付きパイプです）"_s);
        EXPECT_FALSE(ab.isOpen());
        QFile::remove(file(fifo));
    }
}

TEST_F(LoadDataRefusal, LinkLoopAndDanglingLinkAreRefusedWithAMessage) {
    kbtest::TempDir outside;
    QFile::link(file(u"LOOP.DAD"_s), file(u"LOOP.DAD"_s));
    QFile::link(outside.file(u"ELSEWHERE.DAD"_s), file(u"DANGLING.DAD"_s));
    struct Case {
        QString name;
        int position;  // 0 opens, -1 creates
    } cases[] = {{u"LOOP.DAD"_s, 0}, {u"LOOP.DAD"_s, -1}, {u"DANGLING.DAD"_s, 0}, {u"DANGLING.DAD"_s, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " at " + std::to_string(c.position));
        scripted.msg.shown.clear();
        scripted.msg.answers = {mb::Yes};  // an overwrite question would be answered Yes
        EXPECT_FALSE(loaddata(ab, file(c.name), c.position));
        ASSERT_GE(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text, file(c.name) + u"\r\nは通常のファイルではありません\r\n"_s +
                                                  (c.name == u"LOOP.DAD"_s ? u"（リンクが輪になっています）"_s
                                                                           : u"（リンク先がありません）"_s));
        EXPECT_FALSE(QFile::exists(outside.file(u"ELSEWHERE.DAD"_s)));
        EXPECT_TRUE(QFileInfo(file(c.name)).isSymLink());
        EXPECT_FALSE(ab.isOpen());
    }
}

TEST_F(LoadDataRefusal, OrderThatCannotBeSavedIsToldOncePerRun) {
    put(u"ADDR.DAD"_s, dataFile(3));
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    // A directory now stands where the order file goes: no rename can replace it.
    QFile::remove(file(u"ADDR.pnt"_s));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(u"ADDR.pnt"_s));
    EXPECT_FALSE(savelistorder(ab));
    EXPECT_FALSE(savelistorder(ab));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.startsWith(u"リストの並び順を保存できませんでした．\r\n"_s +
                                                      file(u"ADDR.pnt"_s) + u"\r\n"_s));
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
}

TEST_F(LoadDataRefusal, RewrittenOrderFileKeepsItsPermissionBits) {
    // Only root may replace a read-only file; anyone else is refused (and told) by the save itself.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to rewrite a read-only file";
    put(u"ADDR.DAD"_s, dataFile(3));
    put(u"ADDR.pnt"_s, words({3, 2, 1}));
    const QByteArray order = QFile::encodeName(file(u"ADDR.pnt"_s));
    ASSERT_EQ(::chmod(order.constData(), 0444), 0);
    ASSERT_TRUE(loaddata(ab, file(u"ADDR.DAD"_s), 0));
    main.remove(0);
    ASSERT_TRUE(savelistorder(ab));
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), words({2, 1}));
    struct stat st;
    ASSERT_EQ(::stat(order.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
