// The parent-list window beside the real main window: which list it shows, its captions, the press timer
// (run for real: 500 ms of event loop) that starts drags and the quick list, and drops on its lists,
// checked on the lists and on the bytes of the order and data files.
#include "mainwindow/pictures.h"
#include "sidetest.h"

#include <QDrag>

using namespace kb;
using namespace sidetest;
using namespace Qt::StringLiterals;

namespace {

// What the press timer handed to the drag: QDrag::exec is replaced, so that the test sees the drag
// start and can drop it somewhere before it ends, as Qt would while exec runs.
struct SeenDrag {
    int count = 0;
    qint64 afterMs = 0;
    QObject* source = nullptr;
    std::optional<listdrag::Payload> payload;
    std::vector<int> selidx;
    QImage noDrop, drop;
};

struct PlistTest : SideFixture {
    SeenDrag seen;
    QElapsedTimer sincePress;

    // Every drag started is recorded, then dropped on target at row (-1: below the last entry).
    void dropDragsOn(QListWidget* target, int row) {
        plist().execDrag = [this, target, row](QDrag& drag) {
            ++seen.count;
            seen.afterMs = sincePress.elapsed();
            seen.source = drag.source();
            seen.payload = listdrag::payloadOf(drag.mimeData());
            seen.selidx = ab.selidx;
            seen.noDrop = drag.dragCursor(Qt::IgnoreAction).toImage();
            seen.drop = drag.dragCursor(Qt::MoveAction).toImage();
            if (target) dropAt(target, drag.mimeData(), rowPoint(target, row));
            return Qt::MoveAction;
        };
    }
    void showPlist() {
        win->parentButton->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plist()));
    }
    void press(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
        sincePress.start();
        QTest::mousePress(list->viewport(), button, {}, rowPoint(list, row));
    }
    void release(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(list->viewport(), button, {}, rowPoint(list, row));
        QCoreApplication::processEvents();
    }
};

TEST_F(PlistTest, AttachingTakesOverTheStandInListsAndDetachingGivesThemBack) {
    openParent(4, {2, 3});
    select(*ab.deletedlist, {1});
    ab.deletedlist->setCurrentIndex(1);
    ab.lastlist = ab.deletedlist;

    side.reset();
    ASSERT_EQ(ab.deletedlist, &ab.ownDeletedList);
    EXPECT_EQ(ab.parentlist, &ab.ownParentList);
    EXPECT_EQ(ab.lastlist, &ab.ownDeletedList);
    EXPECT_EQ(entries(ab.ownDeletedList), (std::vector<int>{2, 3}));
    EXPECT_EQ(ab.ownDeletedList.selectedIndices(), std::vector<int>{1});
    EXPECT_EQ(ab.ownDeletedList.currentIndex(), 1);
    EXPECT_FALSE(win->onStartPressTimer);

    side = attachSideWindows(*win, ab);
    ASSERT_EQ(ab.deletedlist, &plist().deletedList());
    EXPECT_EQ(ab.parentlist, &plist().parentList());
    EXPECT_EQ(ab.lastlist, ab.deletedlist);
    EXPECT_EQ(entries(*ab.deletedlist), (std::vector<int>{2, 3}));
    EXPECT_EQ(ab.deletedlist->text(0), kbtest::sj(memberName(2) + u"/ 住所2"_s));
    EXPECT_EQ(ab.deletedlist->selectedIndices(), std::vector<int>{1});
    EXPECT_EQ(ab.deletedlist->currentIndex(), 1);
    EXPECT_EQ(ab.ownDeletedList.count(), 0);
}

TEST_F(PlistTest, TheWindowOpensOnTheListThatHasMembers) {
    struct Case {
        const char* name;
        bool group;
        std::initializer_list<int> members;
        int shown;
        QString caption;
    } cases[] = {
        {"parent data", false, {}, 1, u"削除リスト"_s},
        {"group with other parent members", true, {1}, 0, u"親リスト"_s},
        {"group holding every live parent member", true, {1, 3, 4}, 1, u"削除リスト"_s},
    };
    ASSERT_TRUE(win->parentButton->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win->closeData();
        QFile::remove(tmp.file(u"ADDR.pnt"_s));
        if (c.group)
            openGroup(4, c.members, {2});
        else
            openParent(4, {2});
        // Opening a file while the window is on show turns it as well.
        if (!plist().isVisible()) showPlist();
        EXPECT_EQ(plist().listOnShow(), c.shown);
        EXPECT_EQ(plist().list1[size_t(c.shown)]->isVisible(), true);
        EXPECT_EQ(plist().list1[size_t(1 - c.shown)]->isVisible(), false);
        EXPECT_EQ(plist().command1[0]->isEnabled(), c.shown == 0);
        EXPECT_EQ(plist().windowTitle(), c.caption);
        EXPECT_EQ(plist().command1[0]->text(), c.caption);
        EXPECT_EQ(win->parentButton->text(), c.group ? u"親リスト"_s : u"削除リスト"_s);
    }

    // With a parent list, the switch turns between the two lists; showing the window again starts on the
    // parent list.
    win->closeData();
    openGroup(4, {1}, {2});
    plist().command1[0]->click();
    EXPECT_EQ(plist().listOnShow(), 1);
    EXPECT_EQ(plist().windowTitle(), u"削除リスト");
    EXPECT_EQ(plist().command1[0]->text(), u"削除リスト");
    plist().command1[0]->click();
    EXPECT_EQ(plist().listOnShow(), 0);
    EXPECT_EQ(plist().windowTitle(), u"親リスト");
    plist().command1[0]->click();
    plist().command1[1]->click();
    EXPECT_FALSE(plist().isVisible());
    showPlist();
    EXPECT_EQ(plist().listOnShow(), 0);

    win->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(plist().isVisible()) << "minimising the main window hides the window";
}

TEST_F(PlistTest, ClickingAnEntryShowsItsRecordNumber) {
    openParent(45, {44, 45});
    showPlist();
    QListWidget* deleted = plist().list1[1];
    ASSERT_EQ(entries(plist().deletedList()), (std::vector<int>{44, 45}));
    QTest::mouseClick(deleted->viewport(), Qt::LeftButton, {}, rowPoint(deleted, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(plist().windowTitle(), u"P: 45");
    EXPECT_EQ(ab.lastlist, &plist().deletedList());
    EXPECT_EQ(ab.selidx, std::vector<int>{1});

    deleted->setFocus();
    QTest::keyClick(deleted, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ab.selidx, (std::vector<int>{0, 1}));
    QTest::keyClick(deleted, Qt::Key_Up);
    EXPECT_EQ(plist().windowTitle(), u"P: 44");

    // Opening a file names the list on show again.
    win->closeData();
    openParent(45, {44, 45});
    EXPECT_EQ(plist().windowTitle(), u"削除リスト");
}

TEST_F(PlistTest, APressReleasedBeforeHalfASecondStartsNothing) {
    openParent(5);
    dropDragsOn(nullptr, 0);
    int quick = 0;
    plist().onShowQuickList = [&] { ++quick; };
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // Released while the press timer still runs, however slow the machine: no fixed wait before.
        press(win->list1, 1, button);
        ASSERT_TRUE(plist().pressTimer().isActive());
        release(win->list1, 1, button);
        // The timer runs out and finds the button up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !plist().pressTimer().isActive(); }, 5000));
    }
    EXPECT_EQ(seen.count, 0);
    EXPECT_EQ(quick, 0);
    EXPECT_EQ(ab.selidx, std::vector<int>{1}) << "the click selected the entry, nothing more";
}

TEST_F(PlistTest, ALeftPressHeldHalfASecondDragsTheSelectedEntries) {
    openParent(6);
    showPlist();
    select(mainlist(), {1, 3});
    dropDragsOn(plist().list1[1], -1);
    // Pressing on an entry of the selection keeps the selection: both entries go.
    press(win->list1, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.count > 0; }, 2000));
    release(win->list1, 3);
    EXPECT_GE(seen.afterMs, PlistWindow::kPressInterval - 5);
    EXPECT_EQ(seen.count, 1);
    EXPECT_FALSE(plist().pressTimer().isActive());
    EXPECT_EQ(seen.source, win->list1);
    ASSERT_TRUE(seen.payload);
    EXPECT_EQ(seen.payload->source, listdrag::MainList);
    EXPECT_EQ(seen.payload->rowheight, rowHeight(win->list1));
    EXPECT_EQ(seen.selidx, (std::vector<int>{1, 3}));
    EXPECT_EQ(seen.noDrop, pictures::dragIcon(pictures::ListNoDrop).toImage());
    EXPECT_EQ(seen.drop, pictures::dragIcon(pictures::ListDrop).toImage());

    // Dropped below the last entry of the deleted list: appended in their order; the member list shows
    // the entry that took the place of the first one.
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(entries(plist().deletedList()), (std::vector<int>{2, 4}));
    EXPECT_EQ(plist().deletedList().selectedIndices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(mainlist().currentIndex(), 1);
    EXPECT_EQ(mainlist().selectedIndices(), std::vector<int>{1});
    EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(3));
    EXPECT_EQ(delmark(2), 0) << "no record is written by the drop";
    win->periodicSave();
    EXPECT_EQ(orderFile(), (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(delmark(2), -1);
    EXPECT_EQ(delmark(4), -1);
    EXPECT_EQ(delmark(3), 0);
}

TEST_F(PlistTest, AHeldPressOnTheDeletedListDragsMembersBackToTheMemberList) {
    openParent(5, {2, 4});
    showPlist();
    QListWidget* deleted = plist().list1[1];
    select(plist().deletedList(), {0, 1});
    dropDragsOn(win->list1, 0);
    press(deleted, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.count > 0; }, 2000));
    release(deleted, 1);
    ASSERT_TRUE(seen.payload);
    EXPECT_EQ(seen.payload->source, listdrag::DeletedList);
    EXPECT_EQ(seen.source, deleted);
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{2, 4, 1, 3, 5}));
    EXPECT_EQ(plist().deletedList().count(), 0);
    EXPECT_EQ(delmark(2), 0);
    EXPECT_EQ(delmark(4), 0);
}

TEST_F(PlistTest, AMemberStoredWithAnotherNegativeMarkIsSavedAsFFFFWhileOnTheDeletedList) {
    // Records 2 and 4 are stored deleted with the mark -2. Record 4 is taken back; at the next save of
    // the list state record 2, still on the deleted list, is written FF FF, record 4 keeps the 0 written
    // when it was taken back, and no other byte of the file changes.
    QByteArray data = dataFile(5);
    putLe16(data.data() + kRecordLength, -2);
    putLe16(data.data() + 3 * kRecordLength, -2);
    put(u"ADDR.DAD"_s, data);
    put(u"ADDR.pnt"_s, kbtest::words({1, 3, 5}));
    ASSERT_TRUE(win->openPath(tmp.file(u"ADDR.DAD"_s), 0));
    showPlist();
    ASSERT_EQ(entries(plist().deletedList()), (std::vector<int>{2, 4}));
    select(plist().deletedList(), {1});
    ASSERT_TRUE(dropFrom(listdrag::DeletedList, win->list1, rowPoint(win->list1, -1), rowHeight(win->list1)));
    EXPECT_EQ(entries(plist().deletedList()), std::vector<int>{2});
    win->periodicSave();
    QByteArray expected = data;
    putLe16(expected.data() + kRecordLength, -1);
    putLe16(expected.data() + 3 * kRecordLength, 0);
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).toHex(' '), expected.toHex(' '));
}

TEST_F(PlistTest, ThreeDeletedEntriesMovedBelowTheLastKeepTheirOrder) {
    openParent(6, {1, 2, 3, 4, 5});
    showPlist();
    QListWidget* deleted = plist().list1[1];
    select(plist().deletedList(), {0, 1, 3});
    ASSERT_TRUE(dropFrom(listdrag::DeletedList, deleted, rowPoint(deleted, -1), rowHeight(deleted)));
    EXPECT_EQ(entries(plist().deletedList()), (std::vector<int>{3, 5, 1, 2, 4}));
    EXPECT_EQ(plist().deletedList().selectedIndices(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(ab.selidx, (std::vector<int>{2, 3, 4}));
    win->periodicSave();
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(delmark(r), -1) << r;
    EXPECT_EQ(orderFile(), std::vector<int>{6});
}

TEST_F(PlistTest, MembersDroppedOnTheParentListLeaveTheGroupAtTheNextSave) {
    openGroup(5, {1, 2, 3});
    showPlist();
    QListWidget* parents = plist().list1[0];
    ASSERT_EQ(entries(plist().parentList()), (std::vector<int>{4, 5}));
    select(mainlist(), {2});
    ASSERT_TRUE(dropFrom(listdrag::MainList, parents, rowPoint(parents, 0), rowHeight(win->list1)));
    EXPECT_EQ(entries(plist().parentList()), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(plist().parentList().text(0), kbtest::sj(memberName(3) + u"/ 住所3"_s));
    // The first removed index is gone: the last entry is shown.
    EXPECT_EQ(mainlist().currentIndex(), 1);
    EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(2));
    EXPECT_EQ(bytes(u"GRP.GAD"_s), groupBytes({1, 2, 3}));
    win->periodicSave();
    EXPECT_EQ(bytes(u"GRP.GAD"_s), groupBytes({1, 2}));
}

TEST_F(PlistTest, DropsThatAreNotTakenChangeNothing) {
    struct Case {
        const char* name;
        bool open;
        std::vector<int> rows;
        QString format;
    } cases[] = {
        {"no file open", false, {0}, listdrag::mimeType()},
        {"nothing selected", true, {}, listdrag::mimeType()},
        {"a postal-code entry", true, {0}, u"application/x-kaedebox-postal"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win->closeData();
        if (c.open) {
            openParent(3, {3});
            showPlist();
        } else {
            mainlist().append("x", 1);
        }
        select(mainlist(), c.rows);
        QMimeData mime;
        mime.setData(c.format, c.format == listdrag::mimeType() ? QByteArray("-1 16") : QByteArray("1"));
        const std::vector<int> main = entries(mainlist());
        const std::vector<int> deleted = entries(plist().deletedList());
        EXPECT_FALSE(dropAt(plist().list1[1], &mime, rowPoint(plist().list1[1], -1)));
        EXPECT_EQ(entries(mainlist()), main);
        EXPECT_EQ(entries(plist().deletedList()), deleted);
        if (!c.open) mainlist().clear();
    }
}

TEST_F(PlistTest, AHeldRightButtonShowsTheQuickListThatHidesItselfAfterTwentyTicks) {
    openParent(3);
    int shown = 0, hidden = 0;
    plist().onShowQuickList = [&] { ++shown; };
    plist().onHideQuickList = [&] { ++hidden; };
    press(win->list1, 0, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, 2000));
    EXPECT_GE(sincePress.elapsed(), PlistWindow::kPressInterval - 5);
    release(win->list1, 0, Qt::RightButton);
    EXPECT_EQ(ab.presskind, -1);
    EXPECT_EQ(ab.presscount, PlistWindow::kQuickListTicks) << "releasing the button leaves the countdown";
    EXPECT_TRUE(plist().pressTimer().isActive());
    EXPECT_EQ(hidden, 0);

    plist().pressTimer().setInterval(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden > 0; }, 2000));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(plist().pressTimer().isActive());

    // Esc in a card box calls the quick list the same way.
    win->addressEdit->setFocus();
    QTest::keyClick(win->addressEdit, Qt::Key_Escape);
    EXPECT_EQ(ab.quickmode, -2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown > 1; }, 2000));
}

}  // namespace
