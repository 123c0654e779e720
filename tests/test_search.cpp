// The search dialog, the find box and the quick list through the real windows (offscreen): the main
// window with the side windows and the search commands attached, over a data file built in the test.
#include "platform/core/cp932.h"
#include "search/searchcommands.h"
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
        search = std::make_unique<SearchCommands>(*win, ab, plist());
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

}  // namespace
