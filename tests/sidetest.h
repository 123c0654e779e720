// The fixture of the group and parent-list window tests: the real main window with the side windows
// attached, shown and active, over a parent data file ADDR.DAD of members "会員1".."会員n" in a temporary
// folder; helpers to select entries and to drop a drag of list entries on a list.
#pragma once

#include "data/datafiles.h"
#include "mainwindow/groups.h"
#include "mainwindow/mainwindow.h"
#include "records.h"
#include "side/plist.h"
#include "side/sidewindows.h"
#include "testutil.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace sidetest {

using namespace kb;

inline QString memberName(int i) {
    return QStringLiteral(u"会員%1").arg(i);
}

// Records 1..n, the given ones marked deleted.
inline QByteArray dataFile(int n, const std::set<int>& deleted = {}) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) {
        out += kbtest::recordBytes(deleted.count(i) ? -1 : 0, kbtest::sj(memberName(i)),
                                   kbtest::sj(QStringLiteral(u"住所%1").arg(i)), QByteArray());
    }
    return out;
}

// A group file naming ADDR.DAD, written out by hand: the name's character codes in records 1 to 8, zero up
// to record 20, then the members.
inline QByteArray groupBytes(std::initializer_list<int> members) {
    QByteArray out = kbtest::words({'A', 'D', 'D', 'R', '.', 'D', 'A', 'D'}) + QByteArray(24, '\0');
    for (int m : members) out += kbtest::words({m});
    return out;
}

inline std::vector<int> entries(const ListBox& list) {
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.data(i));
    return out;
}

// The point of a list line in viewport coordinates; row -1 is below the last entry.
inline QPoint rowPoint(QListWidget* list, int row) {
    if (row < 0) return QPoint(5, list->viewport()->height() - 3);
    return list->visualItemRect(list->item(row)).center();
}

inline int rowHeight(QListWidget* list) {
    return list->visualItemRect(list->item(0)).height();
}

struct SideFixture : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    AddressBook ab;
    std::unique_ptr<MainWindow> win;
    std::unique_ptr<SideWindows> side;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.curdir = tmp.path();
        win = std::make_unique<MainWindow>(ab);
        win->initrireki(QDate(2026, 12, 20));
        side = attachSideWindows(*win, ab);
        win->show();
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }
    void TearDown() override {
        side.reset();
        win.reset();
    }

    PlistWindow& plist() { return side->plist(); }
    QtListBox& mainlist() { return win->mainlist(); }

    void put(const QString& n, const QByteArray& b) const { kbtest::writeBytes(tmp.file(n), b); }
    QByteArray bytes(const QString& n) const { return kbtest::readBytes(tmp.file(n)); }
    int delmark(int rec) const {
        return kbtest::wordsOf(bytes(QStringLiteral("ADDR.DAD")).mid((rec - 1) * kRecordLength, 2)).at(0);
    }
    std::vector<int> orderFile() const { return kbtest::wordsOf(bytes(QStringLiteral("ADDR.pnt"))); }

    // Without an order file the loader would list every record, the deleted ones too: one naming the live
    // records is written unless the test put one there.
    void openParent(int n, const std::set<int>& deleted = {}) {
        put(QStringLiteral("ADDR.DAD"), dataFile(n, deleted));
        if (!QFile::exists(tmp.file(QStringLiteral("ADDR.pnt")))) {
            QByteArray order;
            for (int i = 1; i <= n; ++i)
                if (!deleted.count(i)) order += kbtest::words({i});
            put(QStringLiteral("ADDR.pnt"), order);
        }
        ASSERT_TRUE(win->openPath(tmp.file(QStringLiteral("ADDR.DAD")), 0));
    }
    void openGroup(int n, std::initializer_list<int> members, const std::set<int>& deleted = {}) {
        put(QStringLiteral("ADDR.DAD"), dataFile(n, deleted));
        put(QStringLiteral("GRP.GAD"), groupBytes(members));
        ASSERT_TRUE(win->openPath(tmp.file(QStringLiteral("GRP.GAD")), 0));
    }

    // Selects exactly these rows and reads the selection, as a click on the list would.
    void select(ListBox& list, const std::vector<int>& rows) {
        list.setAllSelected(false);
        for (int r : rows) list.setSelected(r, true);
        readselection(ab, list);
    }

    // What Qt delivers to a list while a drag passes over it and is dropped at pos; true when the drop
    // was taken.
    static bool dropAt(QListWidget* list, const QMimeData* mime, const QPoint& pos) {
        QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        return drop.isAccepted();
    }
    // A drag of the entries selected in a list (selidx), as the press timer makes one.
    static bool dropFrom(int source, QListWidget* target, const QPoint& pos, int rowheight) {
        std::unique_ptr<QMimeData> mime(listdrag::makeMimeData({source, rowheight}));
        return dropAt(target, mime.get(), pos);
    }
};

}  // namespace sidetest
