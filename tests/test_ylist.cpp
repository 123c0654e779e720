// The postal-code list through the real windows (offscreen), over a small yubin.dat fixture in the test's
// program folder: the look-up of the card's key on activation, stepping with F3, putting an entry into a
// card box (double-click, Enter, a drag), the single read of the file and the missing, empty or damaged
// file.
#include "data/textforms.h"
#include "mainwindow/postaldrop.h"
#include "platform/core/cp932.h"
#include "platform/core/textlines.h"
#include "search/quicklist.h"
#include "search/searchcommands.h"
#include "side/ylist.h"
#include "sidetest.h"

#include <QDrag>
#include <QScreen>

using namespace kb;
using namespace sidetest;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

// Lines as the converter writes them; the first holds 105 but does not begin with it, one has no comma.
const QString kFixture =
    u"091-0105,北海道テスト町\r\n"
    "100-0001,東京都千代田区千代田\r\n"
    "105-0000,東京都港区\r\n"
    "105-0011,東京都港区芝公園\r\n"
    "105-0011, 東京都港区芝公園別区 \r\n"
    "東京都コンマなし\r\n"
    "106-0032,東京都港区六本木\r\n"_s;
constexpr int kFixtureLines = 7;

// The fixture and enough further districts for the list to scroll.
QString postalFile() {
    QString out = kFixture;
    for (int i = 10; i < 110; ++i) out += u"9%1-0000,沖縄県テスト%1\r\n"_s.arg(i);
    return out;
}

struct YlistTest : SideFixture {
    std::unique_ptr<SearchCommands> search;

    void SetUp() override {
        SideFixture::SetUp();
        // The side windows again, with the test's folder as the program's directory.
        side.reset();
        side = attachSideWindows(*win, ab, tmp.path());
        search = std::make_unique<SearchCommands>(*win, ab, *side);
    }
    void TearDown() override {
        search.reset();
        SideFixture::TearDown();
    }
    YlistWindow& ylist() { return side->ylist(); }
    void putPostalFile(const QString& text = postalFile()) { put(u"yubin.dat"_s, sj(text)); }
    // The address box holding text with the caret at its start, then the postal button.
    void lookUp(const QString& text) {
        // The toolbar is clicked in the main window, which is then the active one.
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == win.get(); }, 2000));
        win->addressEdit->setPlainText(text);
        win->addressEdit->setFocus();
        QTextCursor c = win->addressEdit->textCursor();
        c.setPosition(0);
        win->addressEdit->setTextCursor(c);
        win->image2[0]->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &ylist(); }, 2000));
    }
    int current() { return ylist().list().currentIndex(); }
    QStringList messages() const {
        QStringList out;
        for (const auto& m : scripted.msg.shown) out << m.text;
        return out;
    }
    QString currentText() { return cp932::decode(ylist().list().text(current())); }
};

TEST_F(YlistTest, AFullWidthCodeAfterTheMarkSelectsAndTopsTheFirstEntryThatBeginsWithIt) {
    putPostalFile();
    openParent(2);
    lookUp(u"〒１０５　東京都港区"_s);
    EXPECT_EQ(ab.findtext, QByteArray("105"));
    EXPECT_EQ(ylist().windowTitle(), u"〒リスト"_s);
    EXPECT_EQ(ylist().list().count(), kFixtureLines + 100);
    EXPECT_EQ(currentText(), u"105-0000,東京都港区"_s)
        << "091-0105 holds the digits but does not begin with them";
    EXPECT_EQ(ylist().list().topIndex(), 2);
    EXPECT_EQ(ylist().list().selectedIndices(), std::vector<int>{2});
    EXPECT_EQ(ab.lastlist, &ylist().list());
    EXPECT_TRUE(scripted.msg.shown.empty());
    // The window lies inside the screen.
    const QRect room = ylist().screen()->availableGeometry();
    EXPECT_TRUE(room.contains(ylist().frameGeometry().topLeft()));
}

TEST_F(YlistTest, ASevenDigitCodeIsLookedUpWholeAndF3StepsThroughItsDistricts) {
    putPostalFile();
    openParent(2);
    lookUp(u"〒105-0011 東京都港区"_s);
    EXPECT_EQ(ab.findtext, QByteArray("105-0011"));
    EXPECT_EQ(current(), 3);
    QTest::keyClick(ylist().list1, Qt::Key_F3);
    EXPECT_EQ(current(), 4);
    QTest::keyClick(ylist().list1, Qt::Key_F3);
    EXPECT_EQ(current(), 4);
    EXPECT_EQ(messages(), QStringList{u"105-0011は見つかりません"_s});
    QTest::keyClick(ylist().command1[0], Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(current(), 3);

    // A key that is not a code may stand anywhere in an entry, as in the find box.
    ab.findtext = sj(u"芝公園"_s);
    QTest::keyClick(ylist().list1, Qt::Key_F3);
    EXPECT_EQ(current(), 4);
}

// The code typed with a hyphen, in full-width characters or as seven digits in a row selects its
// district, from the card button and from the quick list; the list has the keyboard focus, so Enter
// (sent where the keyboard is) puts the district into the card.
TEST_F(YlistTest, EveryFormOfASevenDigitCodeSelectsItsDistrictAndEnterInsertsIt) {
    putPostalFile();
    openParent(2);
    const QString forms[] = {u"〒105-0011"_s, u"〒１０５－００１１"_s, u"〒1050011"_s};
    for (bool fromQuickList : {false, true}) {
        for (const QString& form : forms) {
            SCOPED_TRACE(form.toStdString() + (fromQuickList ? " quick list" : " button"));
            if (fromQuickList) {
                win->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == win.get(); }, 2000));
                win->addressEdit->setPlainText(form);
                win->addressEdit->setFocus();
                search->runEditCommand(QuickList::PostalList);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &ylist(); }, 2000));
            } else {
                lookUp(form);
            }
            EXPECT_EQ(ab.findtext, QByteArray("105-0011"));
            EXPECT_EQ(currentText(), u"105-0011,東京都港区芝公園"_s);
            QWidget* keyboard = QApplication::focusWidget();
            EXPECT_EQ(keyboard, ylist().list1);
            ASSERT_TRUE(keyboard);
            QTest::keyClick(keyboard, Qt::Key_Return);
            EXPECT_FALSE(ylist().isVisible());
            EXPECT_EQ(win->addressEdit->toPlainText(), form + u"\n東京都港区芝公園"_s);
        }
    }
}

// The window shows 30 characters at least and widens to the longest entry of the file, inside the
// screen's available area.
TEST_F(YlistTest, TheWindowIsWideEnoughForTheLongestEntryInsideTheScreen) {
    const QString longest = u"105-0012,東京都港区芝大門一丁目長い名前のテスト建物私書箱第１２３４５号"_s;
    putPostalFile(postalFile() + longest + u"\r\n"_s);
    openParent(2);
    lookUp(u"〒105"_s);
    const QRect room = ylist().screen()->availableGeometry();
    const QFontMetrics metrics = ylist().list1->fontMetrics();
    const int text = ylist().list1->viewport()->width();
    EXPECT_GE(text, 30 * metrics.horizontalAdvance(u'国'));
    EXPECT_GT(text, metrics.horizontalAdvance(longest));
    EXPECT_TRUE(room.contains(ylist().frameGeometry()))
        << room.width() << " " << ylist().frameGeometry().width();

    // An entry wider than the screen: the window takes the available width and no more.
    ylist().hide();
    ylist().list().clear();
    putPostalFile(postalFile() + u"105-0013,"_s + QString(400, u'港') + u"\r\n"_s);
    lookUp(u"〒105"_s);
    ASSERT_EQ(ylist().loads(), 2);
    EXPECT_TRUE(room.contains(ylist().frameGeometry()));
    EXPECT_GE(ylist().frameGeometry().width(), room.width() - 2);
}

TEST_F(YlistTest, AnEntryGoesOnANewLineAfterTheLastLineThatIsNotEmpty) {
    putPostalFile();
    openParent(2);
    lookUp(u"〒105-0011\n\n"_s);
    ASSERT_EQ(current(), 3);
    QTest::keyClick(ylist().list1, Qt::Key_Return);
    EXPECT_FALSE(ylist().isVisible());
    EXPECT_EQ(win->addressEdit->toPlainText(), u"〒105-0011\n東京都港区芝公園"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return win->addressEdit->hasFocus(); }, 2000));
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), dataFile(2)) << "the insertion itself writes nothing";

    // Blanks around the address are dropped; an entry without a comma goes in whole.
    struct Case {
        int row;
        QString box;
    } cases[] = {{4, u"〒105-0011\n東京都港区芝公園別区"_s}, {5, u"〒105-0011\n東京都コンマなし"_s}};
    for (const Case& c : cases) {
        win->addressEdit->setPlainText(u"〒105-0011  \n"_s);
        ylist().showList();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &ylist(); }, 2000));
        ylist().list().setCurrentIndex(c.row);
        Q_EMIT ylist().list1->doubleClicked(ylist().list1->model()->index(c.row, 0));
        EXPECT_EQ(win->addressEdit->toPlainText(), c.box);
    }
    // An empty box gets the address alone.
    EXPECT_EQ(
        [] {
            PlainTextBox box;
            insertpostal(box, sj(u"105-0000,東京都港区"_s));
            return box.text();
        }(),
        sj(u"東京都港区"_s));
}

TEST_F(YlistTest, AHeldPressDragsTheEntryOntoACardBox) {
    putPostalFile();
    openParent(2);
    lookUp(u"〒100"_s);
    ASSERT_EQ(current(), 1);
    std::optional<QByteArray> dragged;
    bool dropped = false;
    ylist().execDrag = [&](QDrag& drag) {
        dragged = postaldrag::entryOf(drag.mimeData());
        // Dropped on the name box's viewport, as Qt delivers a drop.
        QWidget* target = win->namaeEdit->viewport();
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        dropped = drop.isAccepted();
        return Qt::CopyAction;
    };
    const QRect row = ylist().list1->visualRect(ylist().list1->model()->index(1, 0));
    QTest::mousePress(ylist().list1->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(ab.presskind, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dragged.has_value(); }, 3000));
    EXPECT_EQ(*dragged, sj(u"100-0001,東京都千代田区千代田"_s));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(1) + u"\n東京都千代田区千代田"_s);

    // A drag of list entries is not the box's to take.
    std::unique_ptr<QMimeData> other(listdrag::makeMimeData({listdrag::MainList, 10}));
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, other.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(postaldrag::dragEvent(&drop, win->namaeEdit, win->namaeBox()));
}

TEST_F(YlistTest, TheFileIsReadOnceAndSearchOpensTheFindBoxWithTheKey) {
    putPostalFile();
    openParent(2);
    lookUp(u"〒106"_s);
    EXPECT_EQ(current(), 6);
    ylist().command1[1]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->findBox().isVisible(); }, 2000));
    EXPECT_EQ(search->findBox().combo1->currentText(), u"106"_s);
    ylist().command1[0]->click();
    EXPECT_FALSE(ylist().isVisible());

    putPostalFile(u"999-9999,別の内容\r\n"_s);
    lookUp(u"〒100"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() == 1; }, 2000));
    EXPECT_EQ(ylist().loads(), 1);
    EXPECT_EQ(ylist().list().count(), kFixtureLines + 100);
    EXPECT_EQ(current(), 1);
}

// A postal file with a line of 20 MB (a damaged file) lists its other districts at once; the long
// line keeps its beginning, and the user is told once.
TEST_F(YlistTest, AHugeLineIsCutAndTheOthersAreListed) {
    // A character across the bound: its first byte the last one the bound would keep.
    const QByteArray huge =
        "100-0002," + QByteArray(kMaxShownLine - 10, 'x') + sj(u"漢"_s) + QByteArray(20 * 1024 * 1024, 'x');
    put(u"yubin.dat"_s,
        sj(u"091-0105,北海道テスト町\r\n"_s) + huge + sj(u"\r\n106-0032,東京都港区六本木\r\n"_s));
    openParent(2);
    const kbtest::Deadline deadline(30, "listing a postal file with a 20 MB line");
    lookUp(u"〒106"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() == 2; }, 5000));
    ASSERT_EQ(ylist().list().count(), 3);
    EXPECT_EQ(ylist().list().text(1), huge.left(kMaxShownLine - 1));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(
        scripted.msg.shown[0].text,
        tmp.file(u"yubin.dat"_s) +
            u"\r\nには表示できないほど長い行が1行あります．\r\n長い行は初めの4096バイトだけを表示します．"_s);
}

TEST_F(YlistTest, AMissingFileIsToldAndTheNextShowingTriesAgain) {
    openParent(2);
    win->image2[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scripted.msg.shown.empty(); }, 2000));
    EXPECT_EQ(scripted.msg.shown[0].text, u"郵便番号データが存在しません:"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[0].title, defaultTitle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ylist().isVisible(); }, 2000));
    EXPECT_EQ(ylist().list().count(), 0);

    putPostalFile();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == win.get(); }, 2000));
    win->image2[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ylist().list().count() == kFixtureLines + 100; }, 2000));
    EXPECT_EQ(scripted.msg.shown.size(), 1u);
}

// An empty file and a damaged one (the list saved in UTF-8) are named as such, from the card's button and
// from the quick list, and nothing is listed; once the file is put right, the next showing lists it.
TEST_F(YlistTest, AnEmptyOrDamagedFileIsNamedAndNotListed) {
    openParent(2);
    const QString path = tmp.file(u"yubin.dat"_s);
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {QByteArray(), u"郵便番号データが空です:\r\n"_s + path},
        {postalFile().toUtf8(), u"郵便番号データが壊れています:\r\n"_s + path +
                                    u"\r\n107行のうち107行が「郵便番号,住所」の行ではありません．"
                                    u"\r\n107行はShift-JISでなくUTF-8で書かれています．"_s},
    };
    for (const auto& c : cases) {
        for (bool fromQuickList : {false, true}) {
            SCOPED_TRACE(c.message.toStdString() + (fromQuickList ? " quick list" : " button"));
            put(u"yubin.dat"_s, c.bytes);
            scripted.msg.shown.clear();
            win->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == win.get(); }, 2000));
            win->addressEdit->setPlainText(u"〒105"_s);
            win->addressEdit->setFocus();
            if (fromQuickList)
                search->runEditCommand(QuickList::PostalList);
            else
                win->image2[0]->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !scripted.msg.shown.empty(); }, 2000));
            EXPECT_EQ(messages(), QStringList{c.message});
            EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ylist().isVisible(); }, 2000));
            EXPECT_EQ(ylist().list().count(), 0);
        }
    }
    putPostalFile();
    scripted.msg.shown.clear();
    lookUp(u"〒105"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ylist().list().count() == kFixtureLines + 100; }, 2000));
    EXPECT_EQ(currentText(), u"105-0000,東京都港区"_s);
    EXPECT_TRUE(scripted.msg.shown.empty());
}

}  // namespace
