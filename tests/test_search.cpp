// The search dialog, the find box and the quick list through the real windows (offscreen): the main
// window with the side windows and the search commands attached, over a data file built in the test.
#include "platform/core/cp932.h"
#include "search/searchcommands.h"
#include "side/ylist.h"
#include "sidetest.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace kb;
using namespace sidetest;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

struct Member {
    QString name, addr, comment;
    const char* date = "2001-02-03";
};

struct SearchTest : SideFixture {
    std::unique_ptr<SearchCommands> search;

    void SetUp() override {
        SideFixture::SetUp();
        search = std::make_unique<SearchCommands>(*win, ab, *side);
    }
    void TearDown() override {
        search.reset();
        SideFixture::TearDown();
    }
    SearchDialog& dialog() { return search->dialog(); }

    // Records 1..n listed in record order.
    void open(const std::vector<Member>& members) {
        QByteArray data, order;
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            data += kbtest::recordBytes(0, sj(m.name), sj(m.addr), sj(m.comment), m.date);
            order += kbtest::words({int(i) + 1});
        }
        put(u"ADDR.DAD"_s, data);
        put(u"ADDR.pnt"_s, order);
        ASSERT_TRUE(win->openPath(tmp.file(u"ADDR.DAD"_s), 0));
    }
    // "検索", and the dialog the active window (a dialog shares the activation of its parent, so
    // isActiveWindow() would not tell).
    void showDialog() {
        win->kensakucomm->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog(); }, 2000));
    }
    void tick(std::initializer_list<int> fields) {
        for (QCheckBox* b : dialog().searchin) b->setChecked(false);
        for (int f : fields) dialog().searchin[size_t(f)]->setChecked(true);
    }
    void type(const QString& word) { dialog().sword->setEditText(word); }
    std::vector<int> selected() { return mainlist().selectedIndices(); }
    QStringList messages() const {
        QStringList out;
        for (const auto& m : scripted.msg.shown) out << m.text;
        return out;
    }
    void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w, Qt::Key(k), mods);
    }
};

TEST_F(SearchTest, TheDialogOpensModelessAtItsPlaceAndHidesWithFewerThanTwoMembers) {
    win->kensakucomm->click();
    EXPECT_FALSE(dialog().isVisible()) << "no data file open";
    EXPECT_TRUE(win->list1->hasFocus());

    open({{u"a"_s, u""_s, u""_s}, {u"b"_s, u""_s, u""_s}});
    showDialog();
    EXPECT_EQ(dialog().windowTitle(), u"Search"_s);
    EXPECT_FALSE(dialog().isModal());
    EXPECT_EQ(dialog().pos(), win->pos() + QPoint(267, 33));
    EXPECT_EQ(std::vector<int>(ab.orderbuf.begin(), ab.orderbuf.end()), (std::vector<int>{1, 2}));
    EXPECT_EQ(dialog().sortordername(), u"昇順"_s);

    // Back in the main window one member goes; returning to the dialog hides it.
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    mainlist().remove(1);
    dialog().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog().isVisible(); }, 2000));

    // With two members again "検索" shows it, snapshot and all.
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == win.get(); }, 2000));
    mainlist().append(sj(u"c"_s), 2);
    ab.orderbuf.clear();
    showDialog();
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(std::vector<int>(ab.orderbuf.begin(), ab.orderbuf.end()), (std::vector<int>{1, 2}));
}

TEST_F(SearchTest, AWordOnlyInACommentIsFoundWithNameAndCommentTicked) {
    open({{u"山田"_s, u"東京"_s, u"年賀"_s}, {u"佐藤"_s, u"大阪"_s, u"喪中につき欠礼"_s}});
    showDialog();
    tick({1, 2});
    type(u"喪中"_s);
    key(dialog().sword, Qt::Key_Return);
    EXPECT_EQ(mainlist().currentIndex(), 1);
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"佐藤"_s);
    EXPECT_EQ(ab.selidx, std::vector<int>{1});
    EXPECT_TRUE(scripted.msg.shown.empty());
}

TEST_F(SearchTest, CapitalsFindSmallLettersButNoLetterInsideADoubleByteCharacter) {
    open({{u"アイ"_s, u""_s, u""_s}, {u"smith"_s, u""_s, u""_s}, {u"ＡＢＣ商事"_s, u""_s, u""_s}});
    showDialog();
    tick({1});
    type(u"SMITH"_s);
    dialog().fromtop->click();
    EXPECT_EQ(mainlist().currentIndex(), 1);
    type(u"ａｂｃ"_s);
    dialog().fromtop->click();
    EXPECT_EQ(mainlist().currentIndex(), 2);

    // ア is 83 41: a search for "a" must not take its trail byte for the letter.
    mainlist().setCurrentIndex(-1);
    type(u"a"_s);
    dialog().fromtop->click();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"a は\r\n見つかりませんでした"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Information);
    EXPECT_EQ(scripted.msg.shown[0].title, u"Search"_s);
}

TEST_F(SearchTest, StepsCollectTheMatchesOfAMonthThenTheSelectionStays) {
    open({{u"a"_s, u""_s, u""_s, "1993-10-01"},
          {u"b"_s, u""_s, u""_s, "1993-11-10"},
          {u"c"_s, u""_s, u""_s, "1993-10-31"},
          {u"d"_s, u""_s, u"1993-10"_s, "2000-01-01"},
          {u"e"_s, u""_s, u""_s, "1993-10-15"}});
    showDialog();
    tick({3});
    type(u"1993-10"_s);
    // A non-matching current entry is unselected when the step leaves it.
    mainlist().setAllSelected(false);
    mainlist().setCurrentIndex(1);
    mainlist().setSelected(1, true);
    key(dialog().sword, Qt::Key_F3);
    EXPECT_EQ(mainlist().currentIndex(), 2);
    EXPECT_EQ(selected(), std::vector<int>{2});
    dialog().forward->click();
    EXPECT_EQ(mainlist().currentIndex(), 4);
    EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
    dialog().forward->click();
    EXPECT_EQ(mainlist().currentIndex(), 4);
    EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
    EXPECT_EQ(messages(), QStringList{u"1993-10 は\r\n見つかりませんでした"_s});

    // Backwards from the current entry, with Shift+F3 in a field box.
    key(dialog().searchin[3], Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(mainlist().currentIndex(), 2);
    dialog().backward->click();
    EXPECT_EQ(mainlist().currentIndex(), 0);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(ab.selidx, (std::vector<int>{0, 2, 4}));
    dialog().backward->click();
    EXPECT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 4}));

    // "最初から" starts a fresh selection.
    dialog().fromtop->click();
    EXPECT_EQ(selected(), std::vector<int>{0});
}

TEST_F(SearchTest, TheHistoryKeepsEachWordOnceMostRecentFirstAndTheMessagesTellWhatIsMissing) {
    open({{u"a"_s, u""_s, u""_s}, {u"b"_s, u""_s, u""_s}});
    showDialog();
    dialog().fromtop->click();
    tick({});
    for (const QString& w : {u"x"_s, u"y"_s, u"x"_s}) {
        type(w);
        dialog().fromtop->click();
    }
    QStringList history;
    for (int i = 0; i < dialog().sword->count(); ++i) history << dialog().sword->itemText(i);
    EXPECT_EQ(history, (QStringList{u"x"_s, u"y"_s}));
    EXPECT_EQ(dialog().sword->currentText(), u"x"_s);
    ASSERT_EQ(scripted.msg.shown.size(), 4u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"検索語がセットされていません"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[1].text,
              u"どの項目内をサーチしますか？\r\n項目を選んでください（複数選択可）"_s);
    EXPECT_EQ(scripted.msg.shown[1].style, mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[1].title, u"Search"_s);
}

TEST_F(SearchTest, SortByTheFirstTickedFieldDescendingThenAscendingIsTheExactReverse) {
    // Three equal names: they stand in record-number order ascending, reversed descending.
    open({{u"鈴木"_s, u"b"_s, u""_s, "1999-01-01"},
          {u"佐藤"_s, u"a"_s, u""_s, "1990-01-01"},
          {u"鈴木"_s, u"c"_s, u""_s, "1980-01-01"},
          {u"伊藤"_s, u"d"_s, u""_s, "2000-01-01"},
          {u"鈴木"_s, u"e"_s, u""_s, "1970-01-01"}});
    mainlist().setCurrentIndex(2);
    mainlist().setAllSelected(true);
    showDialog();
    tick({1, 3});
    dialog().sortopt[1]->setChecked(true);
    dialog().sortcomm->click();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"名前 を 降順 で\r\n並び変えます．\r\nよろしいですか？"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::OkCancel + mb::Information);
    EXPECT_EQ(scripted.msg.shown[0].title, u"Sort"_s);
    // 佐藤 (8D B2) < 伊藤 (88 C9)? No: code order puts 伊藤 first, then 佐藤, then 鈴木 (97 E9).
    const std::vector<int> ascending = {4, 2, 1, 3, 5};
    EXPECT_EQ(entries(mainlist()), std::vector<int>(ascending.rbegin(), ascending.rend()));
    EXPECT_EQ(mainlist().data(mainlist().currentIndex()), 3) << "the current member stays current";
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"鈴木"_s);
    EXPECT_EQ(win->addressEdit->toPlainText(), u"c"_s);

    showDialog();
    dialog().sortopt[0]->setChecked(true);
    dialog().sortcomm->click();
    EXPECT_EQ(entries(mainlist()), ascending);
    EXPECT_EQ(mainlist().text(0), sj(u"伊藤"_s));
    // The refilled list shows each member's name, the widget's own label and the entry alike.
    const QString shown[] = {u"伊藤"_s, u"佐藤"_s, u"鈴木"_s, u"鈴木"_s, u"鈴木"_s};
    ASSERT_EQ(win->list1->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(win->list1->item(i)->text(), shown[i]) << i;
        EXPECT_EQ(mainlist().text(i), sj(shown[i])) << i;
    }

    // Cancel leaves the list; 日付 alone sorts by date; "登録順" asks nothing.
    showDialog();
    tick({3});
    scripted.msg.answers = {mb::Cancel};
    dialog().sortcomm->click();
    EXPECT_EQ(entries(mainlist()), ascending);
    EXPECT_TRUE(dialog().sword->hasFocus());
    dialog().sortcomm->click();
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{5, 3, 2, 1, 4}));
    const size_t asked = scripted.msg.shown.size();
    showDialog();
    dialog().resetsort->click();
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(scripted.msg.shown.size(), asked);
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_EQ(mainlist().data(mainlist().currentIndex()), 3);
}

TEST_F(SearchTest, ASortWithoutAUsableFieldAsksForOne) {
    open({{u"b"_s, u""_s, u""_s}, {u"a"_s, u""_s, u""_s}});
    showDialog();
    for (std::initializer_list<int> fields : {std::initializer_list<int>{2}, {2, 3}, {}}) {
        tick(fields);
        dialog().sortcomm->click();
    }
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2}));
    ASSERT_EQ(scripted.msg.shown.size(), 3u);
    for (const auto& m : scripted.msg.shown) {
        EXPECT_EQ(m.text, u"どの項目で並び変えますか？\r\n項目を選んでください．"_s);
        EXPECT_EQ(m.style, mb::Exclamation);
        EXPECT_EQ(m.title, u"Sort"_s);
    }
    EXPECT_TRUE(dialog().searchin[0]->hasFocus());
}

TEST_F(SearchTest, EscHidesTheDialogAndGivesTheFocusToTheList) {
    open({{u"b"_s, u""_s, u""_s}, {u"a"_s, u""_s, u""_s}});
    showDialog();
    key(dialog().sword, Qt::Key_Escape);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return win->list1->hasFocus(); }, 2000));
}

// The find box.

struct FindTest : SearchTest {
    FindBox& find() { return search->findBox(); }
    void open100() {
        std::vector<Member> members;
        for (int i = 1; i <= 100; ++i) members.push_back({u"member%1"_s.arg(i), u"addr%1"_s.arg(i), u""_s});
        members[39].name = u"tanaka"_s;
        members[49].name = u"Tanaka jr"_s;
        members[54].name = u"tanaka sr"_s;
        open(members);
    }
    void showFindFor(QListWidget* list) {
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, 0));
        search->showFind();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &find(); }, 2000));
    }
};

TEST_F(FindTest, InTheMainListTheFoundEntryIsTheTopLineAndTheCardShowsIt) {
    open100();
    showFindFor(win->list1);
    EXPECT_EQ(find().windowTitle(), u"文字検索"_s);
    EXPECT_EQ(find().label1->text(), u"検索後を入力してください"_s)
        << "the search word, not \"after the search\"";
    const QRect main = win->frameGeometry();
    EXPECT_EQ(find().pos(), QPoint(main.x() + win->list1->x(), main.y() + main.height() * 2 / 3));

    // Capitals do not find small letters.
    find().combo1->setEditText(u"TANAKA"_s);
    find().command1[0]->click();
    EXPECT_EQ(mainlist().currentIndex(), 0);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"TANAKAは見つかりません"_s);

    find().combo1->setEditText(u"tanaka"_s);
    QTest::keyClick(find().combo1, Qt::Key_Return);
    EXPECT_EQ(mainlist().currentIndex(), 39);
    EXPECT_EQ(mainlist().topIndex(), 39);
    EXPECT_EQ(win->namaeEdit->toPlainText(), u"tanaka"_s);
    EXPECT_EQ(ab.findtext, QByteArray("tanaka"));

    // Enter again finds downwards from the entry after the current one; earlier finds stay selected.
    QTest::keyClick(find().combo1, Qt::Key_Return);
    EXPECT_EQ(mainlist().currentIndex(), 54);
    EXPECT_EQ(mainlist().topIndex(), 54);
    EXPECT_EQ(selected(), (std::vector<int>{39, 54})) << "the first entry did not hold the text";
    EXPECT_EQ(ab.selidx, (std::vector<int>{39, 54}));
    QTest::keyClick(find().combo1, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(mainlist().currentIndex(), 39);

    QStringList history;
    for (int i = 0; i < find().combo1->count(); ++i) history << find().combo1->itemText(i);
    EXPECT_EQ(history, (QStringList{u"tanaka"_s, u"TANAKA"_s}));
}

TEST_F(FindTest, AnEmptyTextBeepsAndTheEndsOfTheListFindNothing) {
    open({{u"a"_s, u""_s, u""_s}, {u"b"_s, u""_s, u""_s}});
    showFindFor(win->list1);
    find().command1[1]->click();
    EXPECT_EQ(scripted.beeper.count, 1);
    EXPECT_TRUE(scripted.msg.shown.empty());
    find().combo1->setEditText(u"a"_s);
    find().command1[1]->click();  // upwards from the first entry
    EXPECT_EQ(messages(), QStringList{u"aは見つかりません"_s});
    find().command1[2]->click();
    EXPECT_FALSE(find().isVisible());
}

TEST_F(FindTest, InTheParentListAnAddressOnlyMatchIsFound) {
    openGroup(8, {1, 2});
    plist().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plist()));
    showFindFor(plist().list1[0]);
    const QRect frame = plist().frameGeometry();
    EXPECT_EQ(find().pos(), QPoint(frame.x(), frame.y() + frame.height() * 2 / 3));
    find().combo1->setEditText(u"住所7"_s);
    find().command1[0]->click();
    EXPECT_EQ(plist().parentList().data(plist().parentList().currentIndex()), 7);
    EXPECT_EQ(plist().parentList().text(plist().parentList().currentIndex()), sj(u"会員7/ 住所7"_s));
    EXPECT_EQ(win->namaeEdit->toPlainText(), memberName(1)) << "the card keeps the main list's member";
    EXPECT_TRUE(scripted.msg.shown.empty());
}

// The quick list.

struct QuickTest : SearchTest {
    QuickList& quick() { return search->quickList(); }
    void holdRight(QListWidget* list, int row) {
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, rowPoint(list, row));
        ASSERT_TRUE(QTest::qWaitFor([&] { return quick().isVisible(); }, 3000));
    }
    void escIn(QPlainTextEdit* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quick().isVisible(); }, 3000));
    }
    // The events a real double-click brings: a click, then the second press as a double-click.
    static void doubleClick(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, row));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, row));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowPoint(list, row));
    }
    void chooseByEnter(int form, int item) {
        quick().list1[size_t(form)]->setCurrentRow(item);
        QTest::keyClick(quick().list1[size_t(form)], Qt::Key_Return);
    }
};

TEST_F(QuickTest, EscInTheNameBoxThenEnterSavesTheCardAndAddsAMemberAfterTheCurrentOne) {
    open({{u"a"_s, u"x"_s, u""_s}, {u"b"_s, u"y"_s, u""_s}, {u"c"_s, u"z"_s, u""_s}});
    QTest::mouseClick(win->list1->viewport(), Qt::LeftButton, {}, rowPoint(win->list1, 1));
    QTest::qWait(10);
    ASSERT_EQ(mainlist().currentIndex(), 1);
    const QByteArray before = bytes(u"ADDR.DAD"_s);
    win->namaeEdit->setPlainText(u"別の名前"_s);
    escIn(win->namaeEdit);
    EXPECT_TRUE(quick().list1[0]->isVisible());
    EXPECT_FALSE(quick().list1[1]->isVisible());
    // Beside the name box: half way across the card, eight tenths down the box.
    const QPoint card = win->pcard->mapToGlobal(QPoint(0, 0));
    const QPoint box = win->namaeEdit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(quick().pos(),
              QPoint(card.x() + win->pcard->width() / 2, box.y() + qRound(0.8 * win->namaeEdit->height())));
    EXPECT_EQ(quick().list1[0]->currentItem()->text(), u"登録し追加"_s);

    QTest::keyClick(quick().list1[0], Qt::Key_Return);
    EXPECT_FALSE(quick().isVisible());
    EXPECT_EQ(ab.quickmode, 0);
    const QByteArray after = bytes(u"ADDR.DAD"_s);
    ASSERT_EQ(after.size(), 4 * kRecordLength);
    AddressRecord second = AddressRecord::unpack(before.mid(kRecordLength, kRecordLength));
    second.set(Field::Name, sj(u"別の名前"_s));
    EXPECT_EQ(after.mid(kRecordLength, kRecordLength), second.pack());
    EXPECT_EQ(after.mid(3 * kRecordLength), AddressRecord::placeholder(QDate(2026, 12, 20)).pack());
    EXPECT_EQ(after.left(kRecordLength), before.left(kRecordLength));
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(mainlist().currentIndex(), 2);
    win->closeData();
    EXPECT_EQ(orderFile(), (std::vector<int>{1, 2, 4, 3}));
}

TEST_F(QuickTest, TheEditCommandsAlignAndHandThePostalKeyOn) {
    open({{u"a"_s, u"〒123-4567"_s, u""_s}, {u"b"_s, u""_s, u""_s}});
    escIn(win->addressEdit);
    chooseByEnter(0, QuickList::PostalList);
    EXPECT_EQ(ab.findtext, QByteArray("123-4567")) << "the key the postal-code list looks up";
    side->ylist().hide();

    escIn(win->addressEdit);
    chooseByEnter(0, QuickList::RightAlign);
    const QByteArray first = bytes(u"ADDR.DAD"_s).mid(kAddrOffset, kAddrSize);
    EXPECT_TRUE(first.startsWith('\x08')) << "stored with an indent code";
    EXPECT_TRUE(first.contains(sj(u"〒123-4567"_s)));
}

TEST_F(QuickTest, AHeldRightButtonOnTheMainListOffersTheListCommandsAtThePointer) {
    open({{u"b"_s, u""_s, u""_s}, {u"c"_s, u""_s, u""_s}, {u"a"_s, u""_s, u""_s}});
    holdRight(win->list1, 0);
    EXPECT_TRUE(quick().list1[1]->isVisible());
    EXPECT_FALSE(quick().list1[0]->isVisible());
    const QPoint at = QCursor::pos();
    // Kept on the screen: a pointer near its top edge puts the list's top there.
    const int top = win->screen()->availableGeometry().top();
    EXPECT_EQ(quick().pos(),
              QPoint(at.x() - 3, std::max(top, at.y() - QFontMetrics(quick().font()).height())));
    // Five commands in a window 5.5 character heights tall.
    EXPECT_EQ(quick().height(), qRound(5.5 * quick().charHeight()));
    for (QListWidget* l : quick().list1) {
        ASSERT_EQ(l->count(), 5);
        EXPECT_LE(l->visualItemRect(l->item(4)).bottom(), l->height());
    }
    chooseByEnter(1, QuickList::NameDescending);
    EXPECT_FALSE(quick().isVisible());
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{2, 1, 3}));
    EXPECT_FALSE(plist().pressTimer().isActive());

    holdRight(win->list1, 0);
    chooseByEnter(1, QuickList::RegistrationOrder);
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2, 3}));
    holdRight(win->list1, 0);
    chooseByEnter(1, QuickList::FindInList);
    EXPECT_TRUE(search->findBox().isVisible());
}

TEST_F(QuickTest, ADoubleClickChoosesLikeEnter) {
    open({{u"b"_s, u""_s, u""_s}, {u"c"_s, u""_s, u""_s}, {u"a"_s, u""_s, u""_s}});
    holdRight(win->list1, 0);
    QTest::mouseRelease(win->list1->viewport(), Qt::RightButton, {}, rowPoint(win->list1, 0));
    QListWidget* commands = quick().list1[1];
    doubleClick(commands, QuickList::NameDescending);
    EXPECT_FALSE(quick().isVisible());
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{2, 1, 3}));

    holdRight(win->list1, 0);
    QTest::mouseRelease(win->list1->viewport(), Qt::RightButton, {}, rowPoint(win->list1, 0));
    doubleClick(commands, QuickList::FindInList);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &search->findBox(); }, 2000));
    QTest::qWait(100);
    EXPECT_TRUE(search->findBox().isVisible());
}

TEST_F(QuickTest, OnTheParentListTheSortKeepsTheNameAndAddressEntries) {
    openGroup(5, {1});
    plist().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plist()));
    holdRight(plist().list1[0], 0);
    chooseByEnter(1, QuickList::NameDescending);
    EXPECT_EQ(entries(plist().parentList()), (std::vector<int>{5, 4, 3, 2}));
    EXPECT_EQ(plist().parentList().text(0), sj(u"会員5/ 住所5"_s));
    EXPECT_EQ(entries(mainlist()), std::vector<int>{1});
}

TEST_F(QuickTest, CancelOrARightPressOnTheListChangesNothing) {
    open({{u"b"_s, u""_s, u""_s}, {u"a"_s, u""_s, u""_s}});
    const QByteArray data = bytes(u"ADDR.DAD"_s);
    holdRight(win->list1, 0);
    chooseByEnter(1, QuickList::ListCancel);
    EXPECT_FALSE(quick().isVisible());
    escIn(win->namaeEdit);
    chooseByEnter(0, QuickList::EditCancel);
    holdRight(win->list1, 0);
    QTest::mousePress(quick().list1[1]->viewport(), Qt::RightButton, {}, rowPoint(quick().list1[1], 1));
    EXPECT_FALSE(quick().isVisible());
    EXPECT_FALSE(plist().pressTimer().isActive());
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2}));
    EXPECT_EQ(bytes(u"ADDR.DAD"_s), data);
    EXPECT_FALSE(search->findBox().isVisible());
}

TEST_F(QuickTest, LeftAloneTheQuickListHidesItselfAfterTwentyTicks) {
    open({{u"b"_s, u""_s, u""_s}, {u"a"_s, u""_s, u""_s}});
    holdRight(win->list1, 0);
    QTest::mouseRelease(win->list1->viewport(), Qt::RightButton, {}, rowPoint(win->list1, 0));
    EXPECT_EQ(ab.presscount, PlistWindow::kQuickListTicks);
    plist().pressTimer().setInterval(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quick().isVisible(); }, 2000));
    EXPECT_FALSE(plist().pressTimer().isActive());
    EXPECT_EQ(entries(mainlist()), (std::vector<int>{1, 2}));
}

}  // namespace
