// The real main window driven with keys and clicks against small data files, checked on the bytes of the
// records and the list files.
#include "convert/fconv.h"
#include "data/datafiles.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/cp932.h"
#include "platform/qt/fontnames.h"
#include "records.h"
#include "testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;
using kbtest::words;
using kbtest::wordsOf;

namespace {

QByteArray record(int16_t delmark, const QString& name, const QString& addr, const QString& comment,
                  const char* date = "2001-02-03") {
    return kbtest::recordBytes(delmark, sj(name), sj(addr), sj(comment), date);
}

struct MainWindowTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    AddressBook ab;
    std::unique_ptr<MainWindow> win;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.curdir = tmp.path();
        win = std::make_unique<MainWindow>(ab);
        win->initrireki(QDate(2026, 12, 20));
        win->show();
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }
    void TearDown() override { win.reset(); }

    void put(const QString& n, const QByteArray& b) const { kbtest::writeBytes(tmp.file(n), b); }
    QByteArray bytes(const QString& n) const { return kbtest::readBytes(tmp.file(n)); }
    AddressRecord stored(int rec) const {
        return AddressRecord::unpack(bytes(u"ADDR.DAD"_s).mid((rec - 1) * kRecordLength, kRecordLength));
    }

    // Three members; record 2 deleted unless asked otherwise.
    void openThree(bool withDeleted = false) {
        put(u"ADDR.DAD"_s, record(0, u"山田太郎"_s, u"〒105\r\n東京都港区"_s, u"友人"_s) +
                               record(withDeleted ? -1 : 0, u"佐藤花子"_s, u"大阪府"_s, QString()) +
                               record(0, u"鈴木一郎"_s, u"京都府"_s, u"同僚\r\n"_s));
        put(u"ADDR.pnt"_s, withDeleted ? words({1, 3}) : words({1, 2, 3}));
        ASSERT_TRUE(win->openPath(tmp.file(u"ADDR.DAD"_s), 0));
    }

    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        w->setFocus();
        QTest::keyClick(w, k, m);
        QCoreApplication::processEvents();
    }
};

// The boxes start in IPA Mincho whatever the locale calls it ("IPA明朝" under ja_JP), under its English
// name, which a settings file written under any locale holds.
TEST_F(MainWindowTest, TheBoxesStartInIpaMinchoUnderEveryLocale) {
    EXPECT_EQ(defaultBoxFont(), (FontSpec{u"IPAMincho"_s, 11, false}));
    for (QtTextBox* box : {&win->addressBox(), &win->namaeBox(), &win->commentsBox()})
        EXPECT_EQ(box->font(), (FontSpec{u"IPAMincho"_s, 11, false}));
    EXPECT_TRUE(fontnames::sameFace(QFontInfo(win->addressEdit->font()).family(), u"IPAMincho"_s))
        << QFontInfo(win->addressEdit->font()).family().toStdString();
}

TEST_F(MainWindowTest, OpeningShowsTheFirstMemberOnTheCard) {
    openThree();
    EXPECT_EQ(win->windowTitle(), tmp.path() + u"ADDR.DAD"_s);
    EXPECT_EQ(win->addressEdit->toPlainText(), u"〒105\n東京都港区");
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"山田太郎");
    EXPECT_EQ(win->timestamp->text(), u"2001-02-03");
    EXPECT_EQ(win->datanum->text(), u" 1/ 3[P 1]");
    EXPECT_EQ(win->parentButton->text(), u"削除リスト");
}

TEST_F(MainWindowTest, SavingEachBoxAndOnlyTheAddressMovesTheDate) {
    openThree();
    win->namaeEdit->setPlainText(u"山田 太郎"_s);
    key(win->namaeEdit, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(stored(1).trimmed(Field::Name), sj(u"山田 太郎"_s));
    EXPECT_EQ(stored(1).lastchange, "2001-02-03");
    EXPECT_EQ(win->mainlist().text(0), sj(u"山田 太郎"_s));
    EXPECT_EQ(QApplication::focusWidget(), win->list1);

    win->commentsEdit->setPlainText(u"  右\n旧友"_s);
    win->command2->click();
    EXPECT_EQ(stored(1).trimmed(Field::Comment), indentCode(2) + sj(u"右\r\n旧友"_s));
    EXPECT_EQ(stored(1).lastchange, "2001-02-03");

    win->addressEdit->setPlainText(u"〒100\n東京都千代田区"_s);
    win->command2->click();
    EXPECT_EQ(stored(1).trimmed(Field::Addr), sj(u"〒100\r\n東京都千代田区"_s));
    EXPECT_EQ(stored(1).lastchange, "2026-12-20");
    EXPECT_EQ(win->timestamp->text(), u"2026-12-20");
}

TEST_F(MainWindowTest, TextThatCp932CannotHoldIsSavedAsGetaAndTheUserIsTold) {
    openThree();
    win->namaeEdit->setPlainText(u"森鷗外 😀"_s);
    QTextCursor caret = win->namaeEdit->textCursor();
    caret.setPosition(2);  // after 鷗
    win->namaeEdit->setTextCursor(caret);
    win->command2->click();
    EXPECT_EQ(stored(1).trimmed(Field::Name), sj(u"森"_s) + "\x81\xAC" + sj(u"外 "_s) + "\x81\xAC");
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"〓")) << scripted.msg.shown[0].text.toStdString();
    EXPECT_EQ(stored(1).trimmed(Field::Addr), sj(u"〒105\r\n東京都港区"_s));
    // The box shows what was stored, as the list does, with the caret where it was in the text.
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"森〓外 〓"_s);
    EXPECT_EQ(win->namaeEdit->textCursor().position(), 2);
    EXPECT_EQ(win->mainlist().text(0), sj(u"森〓外 〓"_s));
    win->command2->click();
    EXPECT_EQ(scripted.msg.shown.size(), 1u) << "the card matches the file: nothing more to save or tell";
}

// A record whose fields hold bytes the codec cannot show, as the record format allows: 80, A0, FD to FF,
// an unassigned pair (85 40), and a lone lead byte (82) as the very last byte of the name field.
QByteArray hostileRecord() {
    QByteArray r = record(0, QString(), QString(), QString(), "1999-09-09");
    const QByteArray name = sj(u"山田"_s) + "\x80\xA0\xFD\xFE\xFF";
    r.replace(kNameOffset, name.size(), name);
    r[kNameOffset + kNameSize - 1] = '\x82';
    const QByteArray addr = sj(u"東京都"_s) + "\x85\x40" + sj(u"港区"_s);
    r.replace(kAddrOffset, addr.size(), addr);
    const QByteArray comment = indentCode(2) + sj(u"中央"_s) + "\xA0";
    r.replace(kCommentOffset, comment.size(), comment);
    return r;
}

TEST_F(MainWindowTest, MovingOverAMemberLeavesItsRecordByteForByte) {
    const QByteArray data = hostileRecord() + record(0, u"佐藤花子"_s, u"大阪府"_s, QString());
    struct Action {
        const char* what;
        std::function<void()> run;
    } actions[] = {
        {"Ctrl+Down", [&] { key(win->addressEdit, Qt::Key_Down, Qt::ControlModifier); }},
        {"Ctrl+R", [&] { key(win->namaeEdit, Qt::Key_R, Qt::ControlModifier); }},
        {"Insert", [&] { key(win->list1, Qt::Key_Insert); }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        if (ab.isOpen()) win->closeData();
        put(u"ADDR.DAD"_s, data);
        put(u"ADDR.pnt"_s, words({1, 2}));
        scripted.msg.shown.clear();
        ASSERT_TRUE(win->openPath(tmp.file(u"ADDR.DAD"_s), 0));
        a.run();
        EXPECT_EQ(bytes(u"ADDR.DAD"_s).left(2 * kRecordLength), data);
        EXPECT_TRUE(scripted.msg.shown.empty()) << "no warning for boxes nobody edited";
    }
}

TEST_F(MainWindowTest, EditingOneBoxOfAMemberWithUnshowableBytesKeepsTheOthersAndWarnsForItsOwn) {
    put(u"ADDR.DAD"_s, hostileRecord());
    ASSERT_TRUE(win->openPath(tmp.file(u"ADDR.DAD"_s), 0));
    win->commentsEdit->setPlainText(u"新しい"_s);
    win->command2->click();
    const AddressRecord before = AddressRecord::unpack(hostileRecord());
    EXPECT_EQ(stored(1).name, before.name);
    EXPECT_EQ(stored(1).addr, before.addr);
    EXPECT_EQ(stored(1).lastchange, "1999-09-09");
    EXPECT_EQ(stored(1).trimmed(Field::Comment), sj(u"新しい"_s));
    EXPECT_TRUE(scripted.msg.shown.empty());

    // An edited name that held bytes the codec cannot show is saved with 〓 and the warning.
    win->namaeEdit->setPlainText(win->namaeEdit->toPlainText() + u"様"_s);
    win->command2->click();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"「氏名」"_s))
        << scripted.msg.shown[0].text.toStdString();
    EXPECT_EQ(stored(1).addr, before.addr);
}

TEST_F(MainWindowTest, CtrlMovesSaveAndBeepAtTheEnds) {
    openThree();
    win->namaeEdit->setPlainText(u"A"_s);
    key(win->namaeEdit, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(scripted.beeper.count, 1);
    EXPECT_EQ(stored(1).trimmed(Field::Name), "A") << "the save happens before the beep";
    key(win->namaeEdit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(win->mainlist().currentIndex(), 2);
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"鈴木一郎");
    win->namaeEdit->setPlainText(u"B"_s);
    key(win->namaeEdit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(scripted.beeper.count, 2);
    EXPECT_EQ(stored(3).trimmed(Field::Name), "B");
    key(win->namaeEdit, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(win->mainlist().currentIndex(), 1);
    EXPECT_EQ(win->mainlist().selectedIndices(), std::vector<int>{1});
    key(win->namaeEdit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(win->mainlist().currentIndex(), 0);
}

TEST_F(MainWindowTest, InsertMakesTheNewMemberInADeletedSlot) {
    openThree(true);
    ASSERT_EQ(ab.deletedlist->count(), 1);
    key(win->list1, Qt::Key_Insert);
    // Record 2 is reused: the file does not grow.
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).size(), 3 * kRecordLength);
    EXPECT_EQ(stored(2).pack(), AddressRecord::placeholder(QDate(2026, 12, 20)).pack());
    EXPECT_EQ(ab.deletedlist->count(), 0);
    EXPECT_EQ(win->mainlist().data(1), 2);
    EXPECT_EQ(win->mainlist().currentIndex(), 1);
    EXPECT_EQ(win->mainlist().selectedIndices(), std::vector<int>{1});
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"氏名");
    EXPECT_EQ(win->addressEdit->toPlainText(), u"宛先住所");
    EXPECT_EQ(win->timestamp->text(), u"2026-12-20");
    EXPECT_EQ(QApplication::focusWidget(), win->addressEdit);
}

// A click below the last entry unselects every entry but leaves member 3 current and on the card: Ctrl+M
// adds the new member after it, and what is typed next goes to the new member, not over member 3.
TEST_F(MainWindowTest, CtrlMWithNothingSelectedAddsAfterTheCurrentMember) {
    openThree();
    const QByteArray before = bytes(u"ADDR.DAD"_s);
    QListWidget* list = win->list1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return win->namaeEdit->toPlainText() == u"鈴木一郎"_s; }, 2000));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    QTest::qWait(20);
    ASSERT_TRUE(win->mainlist().selectedIndices().empty());
    ASSERT_EQ(ab.selcount(), 0);
    ASSERT_EQ(win->mainlist().currentIndex(), 2);
    ASSERT_EQ(win->namaeEdit->toPlainText(), u"鈴木一郎"_s);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(scripted.beeper.count, 0);
    ASSERT_EQ(bytes(u"ADDR.DAD"_s).size(), 4 * kRecordLength);
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).left(3 * kRecordLength), before);
    EXPECT_EQ(win->mainlist().data(3), 4);
    EXPECT_EQ(win->mainlist().currentIndex(), 3);
    EXPECT_EQ(win->mainlist().selectedIndices(), std::vector<int>{3});
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"氏名"_s);
    EXPECT_EQ(QApplication::focusWidget(), win->addressEdit);
    win->namaeEdit->setPlainText(u"新人"_s);
    QTest::keyClick(win->namaeEdit, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(stored(4).trimmed(Field::Name), sj(u"新人"_s));
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).left(3 * kRecordLength), before);

    // A list still being filled refuses the new member, and says so.
    ab.busy = true;
    win->newregist->trigger();
    ab.busy = false;
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).size(), 4 * kRecordLength);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);

    // With no file open there is only the beep.
    win->closeData();
    scripted.beeper.count = 0;
    win->newregist->trigger();
    EXPECT_EQ(scripted.beeper.count, 1);
    EXPECT_EQ(scripted.msg.shown.size(), 1u);
}

TEST_F(MainWindowTest, AnUntouchedPlaceholderIsReusedNotMadeAgain) {
    openThree();
    win->newregist->trigger();
    ASSERT_EQ(bytes(u"ADDR.DAD"_s).size(), 4 * kRecordLength);
    EXPECT_EQ(win->mainlist().data(1), 4);
    // From the last entry, the placeholder moves down to just after it instead of a fifth record.
    win->mainlist().setCurrentIndex(3);
    win->mainlist().setAllSelected(false);
    win->mainlist().setSelected(3, true);
    win->readselection(win->mainlist());
    win->newregist->trigger();
    EXPECT_EQ(bytes(u"ADDR.DAD"_s).size(), 4 * kRecordLength);
    std::vector<int> order;
    for (int i = 0; i < win->mainlist().count(); ++i) order.push_back(win->mainlist().data(i));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(win->mainlist().currentIndex(), 3);
}

TEST_F(MainWindowTest, MembersAddedToTheOpenFileAreReadBackToItsNewEnd) {
    openThree();
    // Each new member grows the open file by a record; the card reads them back from it.
    const QString names[] = {u"田中"_s, u"中村"_s};
    for (int added = 0; added < 2; ++added) {
        key(win->namaeEdit, Qt::Key_End, Qt::ControlModifier);
        win->newregist->trigger();
        ASSERT_EQ(bytes(u"ADDR.DAD"_s).size(), (4 + added) * kRecordLength);
        win->namaeEdit->setPlainText(names[added]);
        key(win->namaeEdit, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(win->namaeEdit->toPlainText(), u"山田太郎");
    }
    EXPECT_EQ(ab.reccount, 5);
    EXPECT_EQ(ab.datafile->count(), 5);
    for (int added = 0; added < 2; ++added) {
        key(win->namaeEdit, Qt::Key_End, Qt::ControlModifier);
        if (added == 0) key(win->namaeEdit, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(win->mainlist().data(win->mainlist().currentIndex()), 4 + added);
        EXPECT_EQ(win->namaeEdit->toPlainText(), names[added]);
        EXPECT_EQ(stored(4 + added).trimmed(Field::Name), sj(names[added]));
    }
}

// A data file holding the most records there may be (32767, here a sparse file of blank members): a new
// member is refused with the message, and nothing is written.
TEST_F(MainWindowTest, NoNewMemberBeyondTheLastRecordNumber) {
    {
        QFile f(tmp.file(u"FULL.DAD"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write(kbtest::recordBytes(0, sj(u"山田太郎"_s), sj(u"東京都"_s), QByteArray())));
        ASSERT_TRUE(f.resize(qint64(kMaxRecords) * kRecordLength));
    }
    ASSERT_TRUE(win->openPath(tmp.file(u"FULL.DAD"_s), 0));
    ASSERT_EQ(win->mainlist().count(), kMaxRecords);
    const QByteArray before = bytes(u"FULL.DAD"_s);
    win->newregist->trigger();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"データファイルのレコード数が上限（32767）に達しています．");
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
    EXPECT_EQ(scripted.beeper.count, 1);
    EXPECT_EQ(bytes(u"FULL.DAD"_s), before);
    EXPECT_EQ(win->mainlist().count(), kMaxRecords);
}

TEST_F(MainWindowTest, UndoRestoresOneBoxOnly) {
    openThree();
    win->addressEdit->setPlainText(u"typed address"_s);
    win->commentsEdit->setPlainText(u"typed comment"_s);
    win->commentsEdit->setFocus();
    win->editundo->trigger();
    EXPECT_EQ(win->commentsEdit->toPlainText(), u"友人");
    EXPECT_EQ(win->addressEdit->toPlainText(), u"typed address");
    win->list1->setFocus();
    win->editundo->trigger();
    EXPECT_EQ(scripted.beeper.count, 1);
}

TEST_F(MainWindowTest, InvertSelectionAndThePositionCaption) {
    openThree();
    win->exchange->trigger();
    EXPECT_EQ(win->mainlist().selectedIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(ab.selidx, (std::vector<int>{1, 2}));
    EXPECT_EQ(win->datanum->text(), u" 2 in 3");
    key(win->list1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(win->datanum->text(), u" 3 in 3");
}

TEST_F(MainWindowTest, SelectingEveryMemberActsOnTheListAndLeavesTheBoxesTheirOwnCtrlA) {
    openThree();
    // In a card box Ctrl+A selects the box's text; the list keeps its one entry.
    key(win->namaeEdit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(win->namaeEdit->textCursor().selectedText(), u"山田太郎");
    EXPECT_EQ(win->mainlist().selectedIndices(), std::vector<int>{0});

    // The menu item selects every member from a box too, saving what was typed there first.
    win->namaeEdit->setPlainText(u"山田 太郎"_s);
    EXPECT_EQ(win->selmembers->text(), u"メンバーをすべて選択(&L)");
    EXPECT_TRUE(win->editMenu->actions().contains(win->selmembers));
    win->selmembers->trigger();
    EXPECT_EQ(ab.selidx, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stored(1).trimmed(Field::Name), sj(u"山田 太郎"_s));
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"山田 太郎");
    EXPECT_EQ(QApplication::focusWidget(), win->list1);
    EXPECT_EQ(ab.lastlist, &win->mainlist());
}

TEST_F(MainWindowTest, EditMenuStatesFollowTheActiveControl) {
    openThree();
    QApplication::clipboard()->setText(u"x"_s);
    win->list1->setFocus();
    win->updateEditMenu();
    EXPECT_FALSE(win->editcopy->isEnabled());
    EXPECT_FALSE(win->editcut->isEnabled());
    EXPECT_FALSE(win->editpaste->isEnabled());
    win->namaeEdit->setFocus();
    win->namaeBox().setSelection(0, 2);
    win->updateEditMenu();
    EXPECT_TRUE(win->editcopy->isEnabled());
    EXPECT_TRUE(win->editpaste->isEnabled());
    win->editcopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"山");
}

TEST_F(MainWindowTest, ToolbarRightAlignsAndSavesAtOnce) {
    openThree();
    win->namaeEdit->setFocus();
    win->namaeBox().setSelection(0, 0);
    win->image1[0]->click();
    const QByteArray name = stored(1).trimmed(Field::Name);
    ASSERT_GE(name.size(), 2);
    EXPECT_EQ(name[0], '\x08');
    EXPECT_TRUE(name.endsWith(sj(u"山田太郎"_s)));
    EXPECT_TRUE(win->namaeEdit->toPlainText().startsWith(u"   "));
    win->image1[3]->click();
    EXPECT_TRUE(stored(1).trimmed(Field::Name).contains('\t'));
}

TEST_F(MainWindowTest, TabAndShiftTabMoveThroughTheBoxesInTabOrder) {
    openThree();
    const QString address = win->addressEdit->toPlainText();
    struct Step {
        Qt::KeyboardModifiers modifiers;
        QWidget* from;
        QWidget* to;
    } steps[] = {{Qt::NoModifier, win->list1, win->addressEdit},
                 {Qt::NoModifier, win->addressEdit, win->namaeEdit},
                 {Qt::NoModifier, win->namaeEdit, win->commentsEdit},
                 {Qt::ShiftModifier, win->commentsEdit, win->namaeEdit},
                 {Qt::ShiftModifier, win->namaeEdit, win->addressEdit},
                 {Qt::ShiftModifier, win->addressEdit, win->list1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from->objectName().toStdString());
        s.from->setFocus();
        ASSERT_TRUE(s.from->hasFocus());
        QTest::keyClick(s.from, Qt::Key_Tab, s.modifiers);
        EXPECT_TRUE(s.to->hasFocus())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
    }
    for (QPlainTextEdit* e : {win->addressEdit, win->namaeEdit, win->commentsEdit})
        EXPECT_FALSE(e->toPlainText().contains(u'\t')) << e->objectName().toStdString();
    EXPECT_EQ(win->addressEdit->toPlainText(), address);
}

TEST_F(MainWindowTest, HistoryLineIsAppendedToTheCommentAlone) {
    openThree();
    win->addressEdit->setPlainText(u"unsaved"_s);
    win->ropt[1]->setChecked(true);
    win->rirekicommButton->click();
    const QByteArray line = sj(u"送信:年賀状/"_s + win->rirekidate->text()) + "\r\n";
    EXPECT_EQ(stored(1).trimmed(Field::Comment), sj(u"友人"_s) + "\r\n" + line);
    EXPECT_EQ(stored(1).trimmed(Field::Addr), sj(u"〒105\r\n東京都港区"_s)) << "only the comment is written";
    EXPECT_EQ(stored(1).lastchange, "2001-02-03");

    // A comment already ending in a line end gets no second one; an empty comment gets the line alone.
    win->mainlist().setCurrentIndex(2);
    win->showmember();
    win->ropt[0]->setChecked(true);
    win->rirekicommButton->click();
    EXPECT_EQ(stored(3).trimmed(Field::Comment),
              sj(u"同僚\r\n受信:年賀状/"_s + win->rirekidate->text()) + "\r\n");
    win->mainlist().setCurrentIndex(1);
    win->showmember();
    win->rirekicommButton->click();
    EXPECT_EQ(stored(2).trimmed(Field::Comment), sj(u"受信:年賀状/"_s + win->rirekidate->text()) + "\r\n");
}

TEST_F(MainWindowTest, HistoryWithNoFileOpenBeeps) {
    win->rirekicommButton->click();
    EXPECT_EQ(scripted.beeper.count, 1);
}

TEST_F(MainWindowTest, SeasonPictureAndKindByMonth) {
    struct Case {
        int month, season, kind;
    } cases[] = {{8, 2, 1}, {5, 1, 6}, {1, 4, 0}, {12, 4, 0}, {10, 3, 6}, {3, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        win->initrireki(QDate(2026, c.month, 3));
        for (int s = 1; s <= 4; ++s) EXPECT_EQ(win->stamp[size_t(s)]->isVisibleTo(win.get()), s == c.season);
        EXPECT_EQ(win->rirekicombo->currentIndex(), c.kind);
        EXPECT_EQ(win->rirekicombo->count(), 12);
    }
    EXPECT_TRUE(win->rirekidate->text().startsWith(u"3-"));
}

// The date of the history line: day without a leading zero, the month's short name in the locale's
// language, two-digit year.
TEST_F(MainWindowTest, HistoryDateIsDayShortMonthAndTwoDigitYear) {
    struct Case {
        QLocale locale;
        QDate today;
        QString text;
    } cases[] = {
        {QLocale::c(), QDate(2027, 1, 3), u"3-Jan-27"_s},
        {QLocale::c(), QDate(2026, 12, 20), u"20-Dec-26"_s},
        {QLocale::c(), QDate(2009, 2, 1), u"1-Feb-09"_s},
        {QLocale(QLocale::Japanese, QLocale::Japan), QDate(2027, 1, 3), u"3-1月-27"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QLocale::setDefault(c.locale);
        win->initrireki(c.today);
        QLocale::setDefault(QLocale::system());
        EXPECT_EQ(win->rirekidate->text(), c.text);
        EXPECT_EQ(win->historyLine(false), sj(u"受信:年賀状/"_s + c.text) + "\r\n");
    }
}

TEST_F(MainWindowTest, TheSeasonShownHasItsPicture) {
    // SetUp showed December: winter is painted, the other seasons only when their month comes.
    EXPECT_FALSE(win->stamp[4]->pixmap().isNull());
    for (int month : {4, 7, 10}) {
        win->initrireki(QDate(2027, month, 1));
        const QLabel* shown = win->stamp[size_t(month / 3)];
        ASSERT_TRUE(shown->isVisibleTo(win.get())) << month;
        EXPECT_EQ(shown->pixmap().size(), win->stamp[4]->pixmap().size()) << month;
    }
}

TEST_F(MainWindowTest, PeriodicSaveWritesOrderAndMarksButLeavesTheCard) {
    openThree(true);
    ab.deletedlist->append("X", 3);
    win->mainlist().remove(1);
    win->mainlist().setCurrentIndex(0);
    win->showmember();
    const QByteArray before = ab.recbuf.pack();
    win->savetimer().setInterval(10);
    win->setSaveTimerActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wordsOf(bytes(u"ADDR.pnt"_s)) == std::vector<int>{1}; }, 5000));
    EXPECT_EQ(stored(3).delmark, -1);
    EXPECT_EQ(stored(2).delmark, -1);
    EXPECT_EQ(ab.recbuf.pack(), before);
}

TEST_F(MainWindowTest, NewAndOpenThroughTheFileDialog) {
    scripted.files.answers = {FileChoice{tmp.path(), u"fresh.txt"_s}};
    win->newmenu->trigger();
    ASSERT_EQ(scripted.files.asked.size(), 1u);
    EXPECT_EQ(scripted.files.asked[0].prompt, u"新規ファイル名入力");
    EXPECT_EQ(scripted.files.asked[0].pattern, u"*.dad");
    EXPECT_EQ(bytes(u"FRESH.DAD"_s).size(), kRecordLength);
    EXPECT_EQ(win->windowTitle(), tmp.path() + u"FRESH.DAD"_s);

    openThree();
    scripted.files.answers = {FileChoice{tmp.path(), u"fresh.dad"_s}};
    win->openmenu->trigger();
    EXPECT_EQ(scripted.files.asked.back().prompt, u"Enter a File Name.");
    EXPECT_EQ(scripted.files.asked.back().pattern, u"*.?ad");
    EXPECT_EQ(win->windowTitle(), tmp.path() + u"FRESH.DAD"_s);
    // The file left goes to the recent-file menu.
    EXPECT_TRUE(win->lfilemenu[1]->isVisible());
    EXPECT_EQ(win->lfilemenu[1]->text(), tmp.path() + u"ADDR.DAD"_s);
    win->lfilemenu[1]->trigger();
    EXPECT_EQ(win->windowTitle(), tmp.path() + u"ADDR.DAD"_s);
    EXPECT_EQ(win->lfilemenu[1]->text(), tmp.path() + u"FRESH.DAD"_s);
}

}  // namespace

// The Edit menu takes the last import into the open book back: files as before, the list and the card
// refreshed; then there is nothing left to take back.
TEST_F(MainWindowTest, EditMenuTakesTheLastImportBack) {
    openThree(true);
    const QByteArray data = bytes(u"ADDR.DAD"_s), order = bytes(u"ADDR.pnt"_s);
    win->updateEditMenu();
    EXPECT_FALSE(win->importundo->isEnabled());
    ImportOutcome outcome;
    ASSERT_TRUE(finishImport(ab.seams, &ab, &ab, {},
                             record(0, u"新人\r\n"_s, u"北海道\r\n"_s, QString()) +
                                 record(0, u"次の人\r\n"_s, u"沖縄県\r\n"_s, QString()),
                             outcome));
    EXPECT_EQ(win->mainlist().count(), 4);
    EXPECT_EQ(win->datanum->text(), u" 1/ 4[P 1]"_s);
    win->updateEditMenu();
    ASSERT_TRUE(win->importundo->isEnabled());
    win->importundo->trigger();
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), data);
    EXPECT_EQ(bytes(u"ADDR.pnt"_s), order);
    EXPECT_EQ(win->mainlist().count(), 2);
    EXPECT_EQ(win->datanum->text(), u" 1/ 2[P 1]"_s);
    win->updateEditMenu();
    EXPECT_FALSE(win->importundo->isEnabled());
}
