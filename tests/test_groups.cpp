// The group commands on the real main window: saving a group file, deleting members and group files,
// and drops on the member list, checked on the bytes of the group, order and data files.
#include "sidetest.h"

#include <QFile>

#include <iostream>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kb;
using namespace sidetest;
using namespace Qt::StringLiterals;

namespace {

const QString kCrlf = u"\r\n"_s;

using GroupsTest = SideFixture;

// Save as group.

TEST_F(GroupsTest, SavingSeveralSelectedMembersAsksWhichToSave) {
    const QString question = u"選択されているメンバーを，"_s + kCrlf +
                             u"グループファイルとして保存します．"_s + kCrlf + kCrlf +
                             u"全てのメンバーをグループファイル"_s + kCrlf + u"として保存する場合は"_s +
                             kCrlf + u"「いいえ」ボタンを押してください．"_s + kCrlf;
    struct Case {
        int answer;
        bool saved;
        QByteArray bytes;
        std::vector<int> selectedAfter;
    } cases[] = {
        {mb::Yes, true, groupBytes({4, 2, 5}), {}},
        {mb::No, true, groupBytes({1, 4, 3, 2, 5}), {1, 3, 4}},
        {mb::Cancel, false, {}, {1, 3, 4}},
    };
    put(u"ADDR.pnt"_s, kbtest::words({1, 4, 3, 2, 5}));
    openParent(5);
    const QString elsewhere = tmp.file(u"elsewhere/"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QFile::remove(tmp.file(u"SEL.GAD"_s));
        scripted.msg.shown.clear();
        scripted.files.asked.clear();
        select(mainlist(), {1, 3, 4});
        scripted.msg.answers = {c.answer};
        // The dialog ends in another folder: the group file still goes beside the parent data.
        scripted.files.answers = {FileChoice{elsewhere, u"sel"_s}};
        win->list1->setFocus();
        QTest::keyClick(win->list1, Qt::Key_S, Qt::ControlModifier);

        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text, question);
        EXPECT_EQ(scripted.msg.shown[0].style, mb::YesNoCancel + mb::Information);
        EXPECT_EQ(scripted.msg.shown[0].title, defaultTitle());
        ASSERT_EQ(scripted.files.asked.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(scripted.files.asked[0].prompt, u"グループファイル名の入力");
            EXPECT_EQ(scripted.files.asked[0].pattern, u"*.gad");
            EXPECT_EQ(scripted.files.asked[0].curdir, tmp.path());
        }
        EXPECT_EQ(bytes(u"SEL.GAD"_s), c.bytes);
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_EQ(mainlist().selectedIndices(), c.selectedAfter);
        EXPECT_EQ(ab.selidx, c.selectedAfter);
        EXPECT_EQ(ab.curdir, tmp.path());
        EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 4, 3, 2, 5})) << "saving does not open the group";
    }
}

TEST_F(GroupsTest, SavingOneOrNoSelectedMemberTellsAndSavesAllUnderTheGadName) {
    const QString told =
        u"リストされているメンバーを，"_s + kCrlf + u"グループファイルとして保存します．"_s + kCrlf + kCrlf;
    struct Case {
        const char* typed;
        const char* file;
        std::vector<int> selected;
    } cases[] = {{"grp", "GRP.GAD", {2}}, {"Set.Gad", "SET.GAD", {}}, {"b.", "B.GAD", {0}}};
    openParent(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        scripted.msg.shown.clear();
        select(mainlist(), c.selected);
        scripted.files.answers = {FileChoice{tmp.path(), QString::fromLatin1(c.typed)}};
        win->saveext->trigger();
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text, told);
        EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
        EXPECT_EQ(bytes(QString::fromLatin1(c.file)), groupBytes({1, 2, 3}));
    }
    // A dialog closed without a name writes nothing.
    const int files = int(QDir(tmp.path()).entryList(QDir::Files).size());
    win->saveext->trigger();
    EXPECT_EQ(int(QDir(tmp.path()).entryList(QDir::Files).size()), files);
}

TEST_F(GroupsTest, AnExistingGroupFileIsReplacedOnlyWhenTheUserSaysYes) {
    openParent(3);
    put(u"OLD.GAD"_s, "old bytes");
    select(mainlist(), {});
    scripted.files.answers = {FileChoice{tmp.path(), u"old"_s}, FileChoice{tmp.path(), u"old"_s}};
    scripted.msg.answers = {mb::Ok, mb::No, mb::Ok, mb::Yes};
    win->saveext->trigger();
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_EQ(scripted.msg.shown[1].title, u"OVERWRITE Confirmation");
    EXPECT_TRUE(scripted.msg.shown[1].text.startsWith(tmp.path() + u"OLD.GAD"_s));
    EXPECT_EQ(bytes(u"OLD.GAD"_s), "old bytes");
    win->saveext->trigger();
    EXPECT_EQ(bytes(u"OLD.GAD"_s), groupBytes({1, 2, 3}));
}

TEST_F(GroupsTest, AGroupSavedFromAGroupNamesTheSameParent) {
    openGroup(5, {3, 1, 4});
    select(mainlist(), {0, 2});
    scripted.msg.answers = {mb::Yes};
    scripted.files.answers = {FileChoice{tmp.path(), u"sub.gad"_s}};
    win->saveext->trigger();
    EXPECT_EQ(bytes(u"SUB.GAD"_s), groupBytes({3, 4}));
    EXPECT_EQ(bytes(u"GRP.GAD"_s), groupBytes({3, 1, 4})) << "the open group is left as it was";
}

// Sets or clears the immutable flag of a file (root only, on a file system that has the flag); false
// when it cannot.
bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(GroupsTest, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    openParent(3);
    put(u"OLD.GAD"_s, "old bytes");
    const QString saveError =
        u"グループファイル\r\n"_s + tmp.file(u"OLD.GAD"_s) + u"\r\nを保存できませんでした．\r\n"_s;
    // The folder refuses the new file; the old file cannot be replaced (immutable).
    for (const bool immutable : {false, true}) {
        SCOPED_TRACE(immutable ? "immutable file" : "read-only folder");
        scripted.msg.shown.clear();
        select(mainlist(), {0, 1});
        {
            std::optional<kbtest::ReadOnly> readOnly;
            if (immutable) {
                if (!setImmutable(tmp.file(u"OLD.GAD"_s), true)) {
                    std::cerr << "skipped: no immutable flag here\n";
                    continue;
                }
            } else {
                readOnly.emplace(tmp.path());
                if (!readOnly->why().isEmpty()) {
                    std::cerr << "skipped: " << readOnly->why().toStdString() << "\n";
                    continue;
                }
            }
            scripted.msg.answers = {mb::Yes, mb::Yes, mb::Ok};
            scripted.files.answers = {FileChoice{tmp.path(), u"old"_s}};
            win->saveext->trigger();
            if (immutable) {
                ASSERT_TRUE(setImmutable(tmp.file(u"OLD.GAD"_s), false));
            }
        }
        EXPECT_EQ(bytes(u"OLD.GAD"_s), "old bytes");
        ASSERT_EQ(scripted.msg.shown.size(), 3u) << "the question, the overwrite question and the error";
        EXPECT_EQ(scripted.msg.shown[1].title, u"OVERWRITE Confirmation");
        EXPECT_TRUE(scripted.msg.shown[2].text.startsWith(saveError))
            << scripted.msg.shown[2].text.toStdString();
        EXPECT_GT(scripted.msg.shown[2].text.size(), saveError.size()) << "the reason follows";
        EXPECT_EQ(scripted.msg.shown[2].style, mb::OkOnly + mb::Exclamation);
        EXPECT_EQ(scripted.msg.shown[2].title, u"File Save Error");
        EXPECT_EQ(ab.selidx, (std::vector<int>{0, 1})) << "the selection stays when nothing was saved";
        EXPECT_EQ(QDir(tmp.path()).entryList({u"*.GAD*"_s}, QDir::Files | QDir::Hidden),
                  QStringList{u"OLD.GAD"_s})
            << "no temporary file is left";
    }
}

TEST_F(GroupsTest, ANameTypedWithAnotherExtensionIsSavedOnlyAfterTheUserHearsTheGroupFilesName) {
    openParent(3);
    struct Case {
        const char* typed;
        const char* file;
        bool parentsName;
    } cases[] = {
        {"ADDR.DAD", "ADDR.GAD", true}, {"addr.dad", "ADDR.GAD", true}, {"my.grp.x", "MY.GAD", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed), file = QString::fromLatin1(c.file);
        const QString told =
            (c.parentsName ? u"「"_s + typed + u"」は親データのファイル名です．\r\n"_s : QString()) +
            u"グループファイルは拡張子を「.GAD」にして\r\n"_s + tmp.file(file) + u"\r\nに保存します．"_s;
        // Cancel keeps everything as it was; OK saves under the group file's name.
        for (const int answer : {int(mb::Cancel), int(mb::Ok)}) {
            scripted.msg.shown.clear();
            select(mainlist(), {});
            scripted.msg.answers = {mb::Ok, answer};
            scripted.files.answers = {FileChoice{tmp.path(), typed}};
            win->saveext->trigger();
            ASSERT_EQ(scripted.msg.shown.size(), 2u);
            EXPECT_EQ(scripted.msg.shown[1].text, told);
            EXPECT_EQ(scripted.msg.shown[1].style, mb::OkCancel + mb::Information);
            EXPECT_EQ(scripted.msg.shown[1].title, u"グループに保存");
            EXPECT_EQ(bytes(file), answer == mb::Ok ? groupBytes({1, 2, 3}) : QByteArray());
        }
        QFile::remove(tmp.file(file));
    }
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).size(), 3 * kRecordLength) << "the parent data is untouched";
}

TEST_F(GroupsTest, ATargetThatIsNoRegularFileIsNotFoundAndNothingIsWritten) {
    kbtest::TempDir outside;
    openParent(3);
    QFile::link(outside.file(u"ELSEWHERE.GAD"_s), tmp.file(u"LOST.GAD"_s));
    QFile::link(tmp.file(u"LOOP.GAD"_s), tmp.file(u"LOOP.GAD"_s));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(u"DIR.GAD"_s));
    kbtest::FifoGuard fifo(tmp.file(u"PIPE.GAD"_s));
    const std::pair<const char*, QString> typed[] = {{"lost", u"（リンク先がありません）"_s},
                                                     {"loop", u"（リンクが輪になっています）"_s},
                                                     {"dir", u"（フォルダです）"_s},
                                                     {"pipe", u"（名前付きパイプです）"_s}};
    for (const auto& [t, what] : typed) {
        SCOPED_TRACE(t);
        const QString name = QString::fromLatin1(t).toUpper() + u".GAD"_s;
        scripted.msg.shown.clear();
        scripted.msg.answers = {mb::Ok, mb::Yes};  // an overwrite question would be answered Yes
        scripted.files.answers = {FileChoice{tmp.path(), QString::fromLatin1(t)}};
        win->saveext->trigger();
        ASSERT_EQ(scripted.msg.shown.size(), 2u);
        EXPECT_EQ(scripted.msg.shown[1].text,
                  tmp.file(name) + u"\r\nは通常のファイルではありません\r\n"_s + what);
        EXPECT_EQ(scripted.msg.shown[1].style, mb::OkOnly + mb::Exclamation);
        EXPECT_EQ(scripted.msg.shown[1].title, u"File Open Error"_s);
        EXPECT_TRUE(QDir(outside.path()).isEmpty()) << "nothing is made outside the folder";
    }
    EXPECT_TRUE(QFileInfo(tmp.file(u"LOST.GAD"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo(tmp.file(u"DIR.GAD"_s)).isDir());
    EXPECT_FALSE(fifo.fired()) << "the FIFO was not opened";
}

// Deleting members.

TEST_F(GroupsTest, DeletingWithNothingSelectedTakesTheMemberShown) {
    openParent(4);
    select(mainlist(), {});
    mainlist().setCurrentIndex(2);
    scripted.msg.answers = {mb::No, mb::Yes};
    QTest::keyClick(win->list1, Qt::Key_Delete);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"現在表示されている"_s + kCrlf + u"親メンバーが削除されます．"_s +
                                              kCrlf + u"よろしいですか?"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::YesNo + mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[0].title, u"親メンバー削除");
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2, 3, 4})) << "No changes nothing";

    select(mainlist(), {});
    mainlist().setCurrentIndex(2);
    QTest::keyClick(win->list1, Qt::Key_Delete);
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(entries(*ab.deletedlist), std::vector<int>{3});
    EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(4));
    EXPECT_EQ(delmark(3), 0) << "the mark is written with the list state";

    win->periodicSave();
    EXPECT_EQ(orderFile(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(delmark(3), -1);
    EXPECT_EQ(delmark(4), 0);
}

TEST_F(GroupsTest, DeletingMoreThanTheSelectionLimitDeletesEverySelectedMember) {
    constexpr int n = kMaxSelection + 3;
    openParent(n);
    mainlist().setAllSelected(true);
    mainlist().setSelected(0, false);
    mainlist().setCurrentIndex(1);
    scripted.msg.answers = {mb::Yes};
    win->list1->setFocus();
    QTest::keyClick(win->list1, Qt::Key_Delete);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(entries(mainlist()), std::vector<int>{1}) << "every selected member goes, not the first 10000";
    EXPECT_EQ(ab.deletedlist->count(), n - 1);
}

TEST_F(GroupsTest, EveryMemberSelectedIsSavedAsTheGroupBeyondTheSelectionLimit) {
    constexpr int n = kMaxSelection + 3;
    openParent(n);
    win->namaeEdit->setFocus();
    win->selmembers->trigger();
    EXPECT_EQ(ab.selcount(), n);
    EXPECT_EQ(win->datanum->text(), u" 10003 in 10003");
    scripted.msg.answers = {mb::Yes};
    scripted.files.answers = {FileChoice{tmp.path(), u"all"_s}};
    QTest::keyClick(win->list1, Qt::Key_S, Qt::ControlModifier);
    const QByteArray group = bytes(u"ALL.GAD"_s);
    ASSERT_EQ(group.size(), (20 + n) * 2) << "every selected member, not the first 10000";
    EXPECT_EQ(kbtest::wordsOf(group.right(2)), std::vector<int>{n});
}

TEST_F(GroupsTest, DeletedMembersJoinTheSideListSelectedAfterWhatItHeld) {
    // The side list already holds a member, selected and current; the deleted ones follow it, taken from
    // the highest index down, each selected. The member list keeps its current entry where it can.
    struct Case {
        bool group;
        std::vector<int> mainAfter;
        std::vector<int> sideAfter;
        int mainCurrent;
    } cases[] = {
        {false, {1, 3, 6}, {7, 5, 4, 2}, 1},
        {true, {1, 3, 6}, {7, 5, 4, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        if (ab.isOpen()) win->closeData();
        QFile::remove(tmp.file(u"ADDR.pnt"_s));
        if (c.group)
            openGroup(7, {1, 2, 3, 4, 5, 6});
        else
            openParent(7, {7});
        ListBox& sideList = c.group ? *ab.parentlist : *ab.deletedlist;
        ASSERT_EQ(entries(sideList), std::vector<int>{7});
        sideList.setSelected(0, true);
        sideList.setCurrentIndex(0);
        select(mainlist(), {1, 3, 4});
        mainlist().setCurrentIndex(2);
        scripted.msg.answers = {mb::Yes};
        win->onDeleteMembers();

        EXPECT_EQ(entries(mainlist()), c.mainAfter);
        EXPECT_EQ(mainlist().selectedIndices(), std::vector<int>{});
        EXPECT_EQ(mainlist().currentIndex(), c.mainCurrent);
        EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(c.mainAfter[size_t(c.mainCurrent)]));
        EXPECT_EQ(entries(sideList), c.sideAfter);
        EXPECT_EQ(sideList.selectedIndices(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(sideList.currentIndex(), 0);
        EXPECT_EQ(sideList.text(1), kbtest::sj(memberName(5) + u"/ 住所5"_s));

        win->periodicSave();
        if (c.group) {
            EXPECT_EQ(bytes(u"GRP.GAD"_s), groupBytes({1, 3, 6}));
            EXPECT_EQ(bytes(u"ADDR.DAD"_s), dataFile(7));
        } else {
            EXPECT_EQ(orderFile(), c.mainAfter);
            EXPECT_EQ(bytes(u"ADDR.DAD"_s), dataFile(7, {2, 4, 5, 7}));
        }
    }
}

TEST_F(GroupsTest, DeletingEveryMemberOfAGroupDeletesTheGroupFile) {
    const QString question = u"全てのメンバーが選択されています."_s + kCrlf +
                             u"よってこのグループファイルが削除されます."_s + kCrlf + u"よろしいですか?"_s;
    openGroup(5, {2, 3});
    const QByteArray data = bytes(u"ADDR.DAD"_s);
    // A member dragged onto the deleted list while the group was open.
    ab.parentlist->remove(ab.parentlist->indexOfData(5));
    ab.deletedlist->append("x", 5);
    select(mainlist(), {0, 1});
    scripted.msg.answers = {mb::No, mb::Yes};
    win->updateEditMenu();
    ASSERT_TRUE(win->deldata->isEnabled());
    win->deldata->trigger();
    EXPECT_TRUE(QFile::exists(tmp.file(u"GRP.GAD"_s))) << "No keeps the group";
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{2, 3}));

    win->deldata->trigger();
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_EQ(scripted.msg.shown[1].text, question);
    EXPECT_EQ(scripted.msg.shown[1].style, mb::YesNo + mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[1].title, u"グループファイル削除");
    EXPECT_FALSE(QFile::exists(tmp.file(u"GRP.GAD"_s)));
    EXPECT_FALSE(ab.isOpen());
    EXPECT_EQ(win->windowTitle(), MainWindow::designCaption());
    EXPECT_EQ(mainlist().count(), 0);
    EXPECT_EQ(ab.parentlist->count() + ab.deletedlist->count(), 0);
    EXPECT_TRUE(win->namaeEdit->toPlainText().isEmpty());
    EXPECT_TRUE(win->datanum->text().isEmpty());
    // The members themselves stay; the one put on the deleted list is marked.
    QByteArray expected = data;
    expected.replace(4 * kRecordLength, 2, QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), expected);
    win->updateEditMenu();
    EXPECT_FALSE(win->deldata->isEnabled());
}

TEST_F(GroupsTest, ParentDataRefusesDeletingAllItsMembersButNotAllButOne) {
    const QString refusal = u"親データの全てのメンバーを"_s + kCrlf + u"削除する事はできません．"_s;
    openParent(3);
    select(mainlist(), {0, 1, 2});
    win->onDeleteMembers();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, refusal);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::OkOnly + mb::Critical);
    EXPECT_EQ(scripted.msg.shown[0].title, defaultTitle());
    EXPECT_EQ(mainlist().count(), 3);

    select(mainlist(), {0, 1});
    scripted.msg.answers = {mb::Yes};
    win->onDeleteMembers();
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_EQ(scripted.msg.shown[1].text, u"現在選択されている"_s + kCrlf + u"親メンバーが削除されます．"_s +
                                              kCrlf + u"よろしいですか?"_s);
    EXPECT_EQ(entries(mainlist()), std::vector<int>{3});
    // Taken from the highest index down, each appended to the deleted list.
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2, 1}));
    EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(3));

    // The one member left, not selected but shown, is the last as well.
    select(mainlist(), {});
    win->onDeleteMembers();
    ASSERT_EQ(scripted.msg.shown.size(), 3u);
    EXPECT_EQ(scripted.msg.shown[2].text, refusal);
    EXPECT_EQ(mainlist().count(), 1);
}

TEST_F(GroupsTest, DeletingGroupMembersPutsThemOnTheParentList) {
    openGroup(5, {1, 2, 3});
    const QByteArray data = bytes(u"ADDR.DAD"_s);
    select(mainlist(), {0, 2});
    scripted.msg.answers = {mb::Yes};
    win->onDeleteMembers();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"現在選択されている"_s + kCrlf +
                                              u"グループメンバーが削除されます．"_s + kCrlf +
                                              u"よろしいですか?"_s);
    EXPECT_EQ(scripted.msg.shown[0].title, u"グループメンバー削除");
    EXPECT_EQ(entries(mainlist()), std::vector<int>{2});
    EXPECT_EQ(entries(*ab.parentlist), (std::vector<int>{4, 5, 3, 1}));
    EXPECT_EQ(ab.parentlist->text(2), kbtest::sj(memberName(3) + u"/ 住所3"_s));
    win->periodicSave();
    EXPECT_EQ(bytes(u"GRP.GAD"_s), groupBytes({2}));
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), data) << "leaving a group changes no member";
}

// Drops on the member list.

TEST_F(GroupsTest, EntriesDroppedInTheListMoveThere) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        int dropRow;  // -1: below the last entry
        std::vector<int> order;
    } cases[] = {
        {"three below the last keep their order", {0, 2, 3}, -1, {2, 5, 6, 1, 3, 4}},
        {"one up onto an entry goes before it", {4}, 1, {1, 5, 2, 3, 4, 6}},
        // The index under the pointer is taken before the entries leave the list.
        {"two down onto an entry", {0, 1}, 3, {3, 4, 5, 1, 2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tmp.file(u"ADDR.pnt"_s));
        openParent(6);
        select(mainlist(), c.rows);
        ASSERT_TRUE(
            dropFrom(listdrag::MainList, win->list1, rowPoint(win->list1, c.dropRow), rowHeight(win->list1)));
        EXPECT_EQ(entries(mainlist()), c.order);
        std::vector<int> moved;
        for (int i : mainlist().selectedIndices()) moved.push_back(mainlist().data(i));
        std::vector<int> expected;
        for (int r : c.rows) expected.push_back(r + 1);
        EXPECT_EQ(moved, expected) << "the moved entries stay selected";
        EXPECT_EQ(ab.selcount(), int(c.rows.size()));
        EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(expected.front()));
        win->periodicSave();
        EXPECT_EQ(orderFile(), c.order);
        win->closeData();
    }
}

TEST_F(GroupsTest, AMemberTakenBackFromTheDeletedListIsLiveOnDiskAtOnce) {
    openParent(5, {2, 4});
    ASSERT_EQ(entries(*ab.deletedlist), (std::vector<int>{2, 4}));
    select(*ab.deletedlist, {0, 1});
    ASSERT_TRUE(dropFrom(listdrag::DeletedList, win->list1, rowPoint(win->list1, 1), rowHeight(win->list1)));
    EXPECT_EQ(delmark(2), 0);
    EXPECT_EQ(delmark(4), 0);
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(mainlist().selectedIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(ab.deletedlist->count(), 0);
    EXPECT_EQ(mainlist().text(1), kbtest::sj(memberName(2))) << "main-list form: the name alone";
    win->periodicSave();
    EXPECT_EQ(orderFile(), (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(delmark(2), 0);
}

TEST_F(GroupsTest, AMemberTakenFromTheParentListJoinsTheGroup) {
    openGroup(4, {1}, {3});
    const QByteArray data = bytes(u"ADDR.DAD"_s);
    ASSERT_EQ(entries(*ab.parentlist), (std::vector<int>{2, 4}));
    select(*ab.parentlist, {1});
    ASSERT_TRUE(dropFrom(listdrag::ParentList, win->list1, rowPoint(win->list1, -1), rowHeight(win->list1)));
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 4}));
    EXPECT_EQ(entries(*ab.parentlist), std::vector<int>{2});
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), data);
    win->periodicSave();
    EXPECT_EQ(bytes(u"GRP.GAD"_s), groupBytes({1, 4}));
}

TEST_F(GroupsTest, DropsThatAreNotTakenChangeNothing) {
    struct Case {
        const char* name;
        bool open;
        std::vector<int> rows;
        QString format;
    } cases[] = {
        {"no file open", false, {0}, listdrag::mimeType()},
        {"nothing selected", true, {}, listdrag::mimeType()},
        {"a postal-code entry", true, {0}, u"application/x-kaedebox-postal"_s},
        {"text", true, {0}, u"text/plain"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win->closeData();
        if (c.open)
            openParent(3, {3});
        else
            ab.deletedlist->append("x", 3);
        select(*ab.deletedlist, c.rows);
        QMimeData mime;
        mime.setData(c.format, c.format == listdrag::mimeType() ? QByteArray("1 16") : QByteArray("1"));
        const std::vector<int> before = entries(mainlist());
        const QByteArray data = bytes(u"ADDR.DAD"_s);
        EXPECT_FALSE(dropAt(win->list1, &mime, rowPoint(win->list1, -1)));
        EXPECT_EQ(entries(mainlist()), before);
        EXPECT_EQ(bytes(u"ADDR.DAD"_s), data);
        EXPECT_EQ(ab.deletedlist->count(), 1);
        ab.deletedlist->clear();
    }
}

TEST_F(GroupsTest, ADragOverTheListMakesTheEntryUnderThePointerCurrent) {
    openParent(60);
    QListWidget* list = win->list1;
    const int h = rowHeight(list);
    std::unique_ptr<QMimeData> mime(listdrag::makeMimeData({listdrag::MainList, h}));
    select(mainlist(), {0});
    // Qt hands moves only to a list that took the drag when it entered.
    auto dragTo = [&](const QPoint& pos) {
        QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        return move.isAccepted();
    };
    ASSERT_TRUE(dragTo(QPoint(5, 2 * h + h / 2)));
    EXPECT_EQ(mainlist().currentIndex(), 2);
    EXPECT_EQ(mainlist().selectedIndices(), std::vector<int>{0}) << "the caret moves, not the selection";
    EXPECT_EQ(QApplication::focusWidget(), list);

    // The top line scrolls up by one entry; the last whole line scrolls down by one.
    list->scrollToItem(list->item(30), QAbstractItemView::PositionAtTop);
    dragTo(QPoint(5, h / 2));
    EXPECT_EQ(mainlist().currentIndex(), 30);
    EXPECT_EQ(list->indexAt(QPoint(0, 0)).row(), 29);
    const int lastWhole = list->viewport()->height() / h - 1;
    dragTo(QPoint(5, lastWhole * h + h / 2));
    EXPECT_EQ(mainlist().currentIndex(), 29 + lastWhole);
    EXPECT_EQ(list->indexAt(QPoint(0, 0)).row(), 30);
}

}  // namespace
