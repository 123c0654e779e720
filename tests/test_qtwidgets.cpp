// The Qt list box, text box and message box behind the platform interfaces, on real widgets.
#include "platform/core/cp932.h"
#include "platform/qt/qtlinelist.h"
#include "platform/qt/qtlistbox.h"
#include "platform/qt/qtseams.h"
#include "platform/qt/qttextbox.h"
#include "testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kb;
using kbtest::sj;

namespace {

// A list of entries "a".."e" with data 1..5.
struct FiveEntries {
    QListWidget widget;
    QtListBox box{&widget};
    FiveEntries() {
        for (int i = 0; i < 5; ++i) box.append(QByteArray(1, char('a' + i)), int16_t(i + 1));
    }
    QByteArray texts() const {
        QByteArray out;
        for (int i = 0; i < box.count(); ++i) out += box.text(i);
        return out;
    }
};

}  // namespace

TEST(QtListBox, KeepsTheBytesItWasGivenAndShowsThemDecoded) {
    QListWidget widget;
    QtListBox box(&widget);
    EXPECT_TRUE(widget.uniformItemSizes());
    EXPECT_EQ(widget.selectionMode(), QAbstractItemView::ExtendedSelection);

    const QByteArray name = sj(QStringLiteral(u"ソ表 太郎"));
    const QByteArray broken("\x81\r\x80", 3);  // a lone lead byte and a byte CP932 has no character for
    box.append(name, 45);
    box.insert(0, broken, -1);
    box.insert(1, "x", 32767);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.text(0), broken);
    EXPECT_EQ(box.text(2), name);
    EXPECT_EQ(widget.item(2)->text(), QStringLiteral(u"ソ表 太郎"));
    EXPECT_EQ(box.data(0), -1);
    EXPECT_EQ(box.data(1), 32767);
    EXPECT_EQ(box.indexOfData(45), 2);

    box.setText(2, sj(QStringLiteral(u"山田")));
    EXPECT_EQ(widget.item(2)->text(), QStringLiteral(u"山田"));
    EXPECT_EQ(box.data(2), 45);
    box.setText(7, "ignored");
    EXPECT_EQ(box.text(7), QByteArray());
    EXPECT_EQ(box.data(-1), 0);
}

// Each entry keeps one form: the shown text and its data value, the bytes being encoded again from the
// shown text; bytes that would not come back that way are kept as given, by every way in.
TEST(QtListBox, EveryEntryGivesBackItsOwnBytesWhetherOrNotTheyComeBackFromTheShownText) {
    struct Case {
        QByteArray bytes;
        bool sameFromText;
    };
    const Case cases[] = {
        {sj(QStringLiteral(u"山田 太郎 ｱｲｳ abc")), true},
        {QByteArray(), true},
        {QByteArray("\x87\x90", 2), false},  // the NEC code of a character CP932 also has at 81 E0
        {QByteArray("\xED\x40", 2), false},  // an NEC-selected IBM character, also at FA 5C
        {QByteArray("\x81\r\x80", 3), false},
        {QByteArray("a\xA0", 2), false},  // a byte with no character
    };
    for (int way = 0; way < 3; ++way) {
        QListWidget widget;
        QtListBox box(&widget);
        std::vector<ListEntry> entries;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const auto data = int16_t(k % 2 ? -32768 + int(k) : 32767 - int(k));
            if (way == 0) box.append(cases[k].bytes, data);
            if (way == 1) entries.push_back({cases[k].bytes, data});
            if (way == 2) {
                box.append("x", data);
                box.setText(int(k), cases[k].bytes);
            }
        }
        if (way == 1) box.appendMany(entries);
        ASSERT_EQ(box.count(), int(std::size(cases)));
        for (size_t k = 0; k < std::size(cases); ++k) {
            const int i = int(k);
            SCOPED_TRACE(testing::Message() << "way " << way << " entry " << i);
            EXPECT_EQ(box.text(i), cases[k].bytes);
            EXPECT_EQ(box.data(i), int16_t(k % 2 ? -32768 + i : 32767 - i));
            EXPECT_EQ(widget.item(i)->text(), cp932::decode(cases[k].bytes));
            const bool bytesKept =
                widget.item(i)->data(QtListBox::EntryRole).metaType() == QMetaType::fromType<ListEntry>();
            EXPECT_EQ(bytesKept, !cases[k].sameFromText);
        }
    }
}

// The postal-code list's lines come from one buffer: a line ends at CR LF or a lone LF (a lone CR inside
// a line stays in it), a last line without an end counts, and lines put in or changed later read back as
// given.
TEST(QtLineListBox, SplitsTextIntoItsLinesAndKeepsEditsBesideThem) {
    const std::pair<QByteArray, std::vector<QByteArray>> cases[] = {
        {"", {}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"abc", {"abc"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\n\nb\r\n", {"a", "", "b"}},
        {"x\ry\r\n\r", {"x\ry", ""}},  // a CR at the very end ends the last line
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text.toStdString());
        QListView view;
        QtLineListBox box(&view);
        box.setLinesOf(text);
        ASSERT_EQ(box.count(), int(lines.size()));
        for (int i = 0; i < box.count(); ++i) EXPECT_EQ(box.text(i), lines[size_t(i)]) << i;
        EXPECT_EQ(box.text(box.count()), QByteArray());
    }
    QListView view;
    QtLineListBox box(&view);
    box.setLinesOf(sj(QStringLiteral(u"105-0011,東京都港区芝公園\r\n100-0001,東京都千代田区千代田\r\n")));
    EXPECT_EQ(view.model()->index(1, 0).data().toString(), QStringLiteral(u"100-0001,東京都千代田区千代田"));
    box.insert(1, "new", 0);
    box.setText(0, "changed");
    box.append("last", 0);
    box.remove(2);
    const QByteArray expected[] = {"changed", "new", "last"};
    ASSERT_EQ(box.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box.text(i), expected[i]) << i;
    EXPECT_EQ(view.model()->index(0, 0).data().toString(), QStringLiteral("changed"));
    box.setLines({"p", "q"});
    EXPECT_EQ(box.text(1), "q");
    box.clear();
    EXPECT_EQ(box.count(), 0);
}

TEST(QtListBox, BatchesAppendInOrderAfterTheEntriesThere) {
    FiveEntries l;
    l.box.setCurrentIndex(1);
    l.box.setSelected(3, true);
    int inserts = 0;
    QObject::connect(l.widget.model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    const QByteArray broken("\x81\r\x80", 3);
    {
        ListBatch batch(l.box);
        batch.add(sj(QStringLiteral(u"ソ表")), -1);
        batch.add(broken, 32767);
        batch.flush();
        batch.add("z", 7);
    }  // the rest goes in when the batch ends
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(l.texts(), "abcde" + sj(QStringLiteral(u"ソ表")) + broken + "z");
    EXPECT_EQ(l.widget.item(5)->text(), QStringLiteral(u"ソ表"));
    EXPECT_EQ(l.box.data(5), -1);
    EXPECT_EQ(l.box.data(6), 32767);
    EXPECT_EQ(l.box.indexOfData(7), 7);
    EXPECT_EQ(l.box.currentIndex(), 1);
    EXPECT_EQ(l.box.selectedIndices(), std::vector<int>{3});
}

TEST(QtListBox, CurrentEntryMovesAsPlainListBoxDoes) {
    FiveEntries l;
    l.box.setCurrentIndex(2);
    EXPECT_TRUE(l.box.selectedIndices().empty()) << "making an entry current selects nothing";
    l.box.insert(2, "x", 9);
    EXPECT_EQ(l.texts(), "abxcde");
    EXPECT_EQ(l.box.currentIndex(), 3);
    l.box.insert(100, "w", 9);
    EXPECT_EQ(l.box.currentIndex(), 3);

    l.box.remove(0);  // before the current entry
    EXPECT_EQ(l.box.currentIndex(), 2);
    EXPECT_EQ(l.box.text(2), "c");
    l.box.remove(2);  // the current entry: the one below takes its place
    EXPECT_EQ(l.texts(), "bxdew");
    EXPECT_EQ(l.box.currentIndex(), 2);
    l.box.setCurrentIndex(4);
    l.box.remove(4);  // the last entry: the one above becomes current
    EXPECT_EQ(l.box.currentIndex(), 3);
    l.box.setCurrentIndex(9);
    EXPECT_EQ(l.box.currentIndex(), -1);
    l.box.setCurrentIndex(1);
    l.box.clear();
    EXPECT_EQ(l.box.currentIndex(), -1);
    EXPECT_EQ(l.box.count(), 0);
}

TEST(QtListBox, SelectionTravelsWithItsEntries) {
    FiveEntries l;
    l.box.setSelected(3, true);
    l.box.setSelected(1, true);
    l.box.setSelected(7, true);  // no such entry
    EXPECT_EQ(l.box.selectedIndices(), (std::vector<int>{1, 3}));
    l.box.insert(0, "x", 9);
    l.box.remove(3);  // "c", not selected
    EXPECT_EQ(l.box.selectedIndices(), (std::vector<int>{2, 3}));
    EXPECT_EQ(l.box.text(3), "d");
    EXPECT_FALSE(l.box.isSelected(0));
    EXPECT_EQ(l.box.selectedIndices(1), (std::vector<int>{2}));
    l.box.setAllSelected(true);
    EXPECT_EQ(l.box.selectedIndices().size(), 5u);
    l.box.setAllSelected(false);
    EXPECT_TRUE(l.box.selectedIndices().empty());
}

TEST(QtListBox, ManyInsertedBeforeAnEntryAndARangeSelectedAsPlainListBoxDoes) {
    // The same steps on both kinds of list, which must end alike.
    auto steps = [](ListBox& box) {
        for (int i = 0; i < 5; ++i) box.append(QByteArray(1, char('a' + i)), int16_t(i + 1));
        box.setCurrentIndex(3);
        box.setSelected(4, true);
        box.insertMany(1, {{"x", 7}, {"y", 8}});  // before the current entry
        box.insertMany(-1, {{"z", 9}});
        box.insertMany(2, {});
        box.setRangeSelected(1, 2, true);
        box.setRangeSelected(8, 9, true);   // beyond the end: nothing
        box.setRangeSelected(7, 12, true);  // "z", up to the end
        box.setRangeSelected(-3, 0, true);
        box.setRangeSelected(2, 2, false);
    };
    FiveEntries qt;
    qt.box.clear();
    steps(qt.box);
    PlainListBox plain;
    steps(plain);
    for (const ListBox* box : {static_cast<const ListBox*>(&qt.box), static_cast<const ListBox*>(&plain)}) {
        QByteArray texts;
        for (int i = 0; i < box->count(); ++i) texts += box->text(i);
        EXPECT_EQ(texts, "axybcdez");
        EXPECT_EQ(box->data(2), 8);
        EXPECT_EQ(box->data(7), 9);
        EXPECT_EQ(box->currentIndex(), 5);
        EXPECT_EQ(box->selectedIndices(), (std::vector<int>{0, 1, 6, 7}));
    }
}

// Many entries removed at once end as when removed one at a time from the highest down: the same
// entries, data and selection stay, and the same entry is current (the one below a removed current entry,
// else the new last one), also with the indices out of order, repeated or of no entry.
TEST(QtListBox, ManyRemovedAtOnceEndAsOneAtATime) {
    struct Case {
        std::vector<int> indices;
        int current;
    };
    const Case cases[] = {
        {{}, 2},     {{0}, 0},           {{4}, 4},       {{1, 2, 3}, 2}, {{0, 1, 2, 3, 4}, 1},
        {{3, 1}, 3}, {{1, 1, 9, -1}, 1}, {{0, 2, 4}, 3}, {{2, 3, 4}, 3}, {{0, 1}, -1},
        {{1, 3}, 4}, {{0, 1, 3, 4}, 2},  {{3, 4}, 0},
    };
    auto state = [](const ListBox& box) {
        QByteArray texts;
        std::vector<int16_t> data;
        for (int i = 0; i < box.count(); ++i) {
            texts += box.text(i);
            data.push_back(box.data(i));
        }
        return std::tuple(texts, data, box.currentIndex(), box.selectedIndices());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "current " << c.current << ", " << testing::PrintToString(c.indices));
        FiveEntries many, single;
        PlainListBox plain;
        for (int i = 0; i < 5; ++i) plain.append(QByteArray(1, char('a' + i)), int16_t(i + 1));
        for (ListBox* box : {static_cast<ListBox*>(&many.box), static_cast<ListBox*>(&single.box),
                             static_cast<ListBox*>(&plain)}) {
            box->setCurrentIndex(c.current);
            box->setSelected(1, true);
            box->setSelected(3, true);
        }
        many.box.removeMany(c.indices);
        std::vector<int> descending = c.indices;
        std::sort(descending.begin(), descending.end(), std::greater<>());
        descending.erase(std::unique(descending.begin(), descending.end()), descending.end());
        for (const int i : descending) single.box.remove(i);
        plain.removeMany(c.indices);
        EXPECT_EQ(state(many.box), state(single.box));
        EXPECT_EQ(state(many.box), state(plain));
    }
}

// A member list never scrolls sideways, whichever entry is long: a long entry is cut at the list's
// edge, and the list shows as many lines as with short entries only.
TEST(QtListBox, LongEntriesAreCutAndNeverBringAHorizontalScrollBar) {
    const QByteArray shortName = kbtest::sj(QStringLiteral(u"山田 太郎"));
    const QByteArray longName =
        kbtest::sj(QStringLiteral(u"東京都千代田区千代田一丁目一番一号 山田 太郎 様方"));
    struct Case {
        const char* what;
        std::vector<QByteArray> entries;
    };
    const Case cases[] = {{"long first", {longName, shortName, shortName}},
                          {"long later", {shortName, shortName, longName}},
                          {"short only", {shortName, shortName, shortName}}};
    int viewportHeight = -1;
    for (const Case& c : cases) {
        QListWidget widget;
        QtListBox list(&widget);
        widget.resize(100, 160);
        for (const QByteArray& e : c.entries) list.insert(list.count(), e, 1);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QApplication::processEvents();
        EXPECT_FALSE(widget.horizontalScrollBar()->isVisible()) << c.what;
        EXPECT_LE(widget.horizontalScrollBar()->maximum(), 0) << c.what;
        if (viewportHeight < 0) viewportHeight = widget.viewport()->height();
        EXPECT_EQ(widget.viewport()->height(), viewportHeight) << c.what;
        for (int i = 0; i < list.count(); ++i) {  // each entry spans the list, and no more
            const QRect r = widget.visualItemRect(widget.item(i));
            EXPECT_LE(r.right(), widget.viewport()->width()) << c.what;
            EXPECT_GE(r.width(), widget.viewport()->width() - 2 * widget.spacing()) << c.what;
        }
        EXPECT_EQ(widget.textElideMode(), Qt::ElideNone) << c.what;
    }
}

namespace {

// A shown (off-screen) edit box in IPA Gothic, whose half-width characters are all one cell wide and
// full-width ones two, so widths can be given in cells.
struct ShownBox {
    QPlainTextEdit edit;
    QtTextBox box{&edit, QStringLiteral(u"住所")};
    int cell = 0;

    explicit ShownBox(int cells) {
        edit.setAttribute(Qt::WA_DontShowOnScreen);
        box.setFont(FontSpec{QStringLiteral("IPAGothic"), 12, false});
        edit.show();
        cell = box.textWidth("a");
        setCells(cells);
    }
    // Room for cells half-width characters and half a cell more, so no rounding decides a wrap.
    void setCells(int cells) {
        const int chrome = edit.width() - box.boxWidth();
        edit.resize(cells * cell + cell / 2 + chrome, 150);
    }
};

}  // namespace

TEST(QtTextBox, FontAndWidthsAgreeWithTheLayout) {
    ShownBox s(10);
    EXPECT_EQ(s.box.font(), (FontSpec{QStringLiteral("IPAGothic"), 12, false}));
    ASSERT_GT(s.cell, 0);
    EXPECT_EQ(s.box.textWidth(sj(QStringLiteral(u"あ"))), 2 * s.cell);
    EXPECT_EQ(s.box.boxWidth(), 10 * s.cell + s.cell / 2);
    EXPECT_EQ(s.edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Lines of exactly the box width stay whole; one character more wraps.
    s.box.setText(sj(QStringLiteral(u"あいうえお")) + "\r\n" + sj(QStringLiteral(u"あいうえおか")));
    EXPECT_EQ(s.box.lineCount(), 3);
    EXPECT_EQ(s.box.lineLength(0), 10);
    EXPECT_EQ(s.box.lineStart(2), 22);

    s.box.setFont(FontSpec{QStringLiteral("IPAMincho"), 15, true});
    EXPECT_EQ(s.box.font(), (FontSpec{QStringLiteral("IPAMincho"), 15, true}));
    EXPECT_GT(s.box.textWidth("a"), s.cell);
}

TEST(QtTextBox, LinesAreTheDisplayedOnesInBytes) {
    ShownBox s(8);
    // A typed line with trail bytes 5C, then a line that wraps twice, then an empty typed line.
    const QByteArray text =
        sj(QStringLiteral(u"ソ表AB")) + "\r\n" + sj(QStringLiteral(u"あいうえおかきくけこさし")) + "\r\n";
    s.box.setText(text);
    EXPECT_EQ(s.box.text(), text);
    ASSERT_EQ(s.box.lineCount(), 5);
    struct Line {
        int start, length;
    };
    const Line expected[] = {{0, 6}, {8, 8}, {16, 8}, {24, 8}, {34, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.box.lineStart(i), expected[i].start);
        EXPECT_EQ(s.box.lineLength(expected[i].start), expected[i].length);
    }
    EXPECT_EQ(s.box.lineStart(5), -1);
    EXPECT_EQ(s.box.line(2), sj(QStringLiteral(u"おかきく")));

    // An offset belongs to the line it lies on; a soft wrap's offset to the line after it, a line end's
    // two bytes to the line before.
    const std::pair<int, int> offsets[] = {{0, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 1},
                                           {15, 1}, {16, 2}, {33, 3}, {34, 4}, {99, 4}};
    for (auto [offset, line] : offsets) EXPECT_EQ(s.box.lineOfOffset(offset), line) << offset;

    // Narrower, the same text wraps elsewhere.
    s.setCells(6);
    EXPECT_EQ(s.box.lineCount(), 6);
    EXPECT_EQ(s.box.lineStart(2), 14);
}

TEST(QtTextBox, SelectionAndCaretInBytes) {
    ShownBox s(20);
    s.box.setText(sj(QStringLiteral(u"ソ表AB")) + "\r\n" + sj(QStringLiteral(u"港区")));
    s.box.setSelection(2, 2);
    EXPECT_EQ(s.edit.textCursor().selectedText(), QStringLiteral(u"表"));
    EXPECT_EQ(s.box.selectionStart(), 2);
    EXPECT_EQ(s.box.selectionLength(), 2);
    EXPECT_EQ(s.box.selectedText(), sj(QStringLiteral(u"表")));

    s.box.setSelection(5, 5);  // "B", the line end and "港"
    EXPECT_EQ(s.box.selectionLength(), 5);
    EXPECT_EQ(s.box.selectedText(), "B\r\n" + sj(QStringLiteral(u"港")));
    EXPECT_EQ(s.box.lineOfOffset(-1), 0) << "the line of the selection's start";
    s.box.setSelection(9, 0);  // inside 港: the caret goes before it
    EXPECT_EQ(s.box.selectionStart(), 8);
    EXPECT_EQ(s.box.lineOfOffset(-1), 1);

    s.box.setSelection(2, 2);
    s.box.replaceSelection("X\r\nY");
    EXPECT_EQ(s.box.text(), sj(QStringLiteral(u"ソ")) + "X\r\nYAB\r\n" + sj(QStringLiteral(u"港区")));
    EXPECT_EQ(s.box.selectionStart(), 6);
    EXPECT_EQ(s.box.selectionLength(), 0);
    EXPECT_EQ(s.box.lineCount(), 3);
}

TEST(QtTextBox, CharactersCp932CannotHoldCountAsTheGetaMark) {
    ShownBox s(20);
    // 鷗 has no CP932 code; か with a combining voiced mark is が; the line separator Shift+Enter
    // types is a line end; a no-break space is a blank.
    s.edit.setPlainText(QStringLiteral(u"鷗か\u3099a"));
    s.edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&s.edit, Qt::Key_Return, Qt::ShiftModifier);
    s.edit.insertPlainText(QStringLiteral(u"b\u00A0c"));
    ASSERT_EQ(s.edit.document()->blockCount(), 1);
    const QByteArray expected = cp932::geta() + sj(QStringLiteral(u"が")) + "a\r\nb c";
    EXPECT_EQ(s.box.text(), expected);
    EXPECT_EQ(s.box.lineCount(), 2);
    EXPECT_EQ(s.box.lineLength(0), 5);
    EXPECT_EQ(s.box.lineStart(1), 7);
    EXPECT_EQ(s.box.lineLength(7), 3);
    EXPECT_EQ(s.box.byteOfPosition(3), 4) << "after the combined character";
    EXPECT_EQ(s.box.positionOfByte(4), 3);
    s.box.setSelection(4, 1);
    EXPECT_EQ(s.edit.textCursor().selectedText(), QStringLiteral("a"));

    // Typing changes what the box reports.
    QTextCursor c = s.edit.textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(u"表"));
    EXPECT_EQ(s.box.text(), expected + sj(QStringLiteral(u"表")));
}

// A character of several units that CP932 holds (a half-width kana with its voiced mark) is one
// character of the box in two bytes, among characters of one unit each: offsets inside it go to its start.
TEST(QtTextBox, ACharacterOfSeveralUnitsKeepsItsBytesTogether) {
    ShownBox s(20);
    s.edit.setPlainText(QStringLiteral(u"ｶﾞ表A\u00E9"));
    const QByteArray expected = sj(QStringLiteral(u"ｶﾞ表A")) + cp932::geta();
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(s.box.text(), expected);
    const int bytesOf[] = {0, 0, 2, 4, 5, 7};  // document positions 0 to 5
    for (int position = 0; position < 6; ++position)
        EXPECT_EQ(s.box.byteOfPosition(position), bytesOf[position]) << position;
    const int positionsOf[] = {0, 0, 2, 2, 3, 4, 4, 5};  // byte offsets 0 to 7
    for (int byte = 0; byte < 8; ++byte) EXPECT_EQ(s.box.positionOfByte(byte), positionsOf[byte]) << byte;
    s.edit.setPlainText(QStringLiteral(u"ｶﾞ表A"));
    EXPECT_EQ(s.box.text(), sj(QStringLiteral(u"ｶﾞ表A")));
    EXPECT_EQ(s.box.byteOfPosition(1), 0);
    EXPECT_EQ(s.box.positionOfByte(5), 4);
}

TEST(QtTextBox, EveryKindOfLineEndStartsALine) {
    ShownBox s(20);
    s.box.setText("a\nb\r\nc\rd");
    EXPECT_EQ(s.edit.document()->blockCount(), 4);
    EXPECT_EQ(s.box.text(), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(s.box.selectionStart(), 0);
    s.box.setText(QByteArray());
    EXPECT_EQ(s.box.lineCount(), 1);
    EXPECT_EQ(s.box.lineStart(0), 0);
    EXPECT_EQ(s.box.lineLength(0), 0);
}

// A box that was never on the screen (or was resized while hidden) wraps as it would when shown.
TEST(QtTextBox, ABoxNeverShownWrapsAtItsOwnWidthAsWhenShown) {
    const QByteArray text = QByteArray(300, 'x') + "\r\ny";
    auto linesOf = [](const QtTextBox& box) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < box.lineCount(); ++i)
            out.push_back({box.lineStart(i), box.lineLength(box.lineStart(i))});
        return out;
    };
    QPlainTextEdit hidden, shown;
    QtTextBox hiddenBox(&hidden, QStringLiteral(u"氏名")), shownBox(&shown, QStringLiteral(u"氏名"));
    for (QPlainTextEdit* e : {&hidden, &shown}) e->resize(200, 100);
    hiddenBox.setText(text);
    shownBox.setText(text);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_GT(shownBox.lineCount(), 2);
    EXPECT_EQ(linesOf(hiddenBox), linesOf(shownBox));
    EXPECT_EQ(hiddenBox.boxWidth(), shownBox.boxWidth());
    EXPECT_EQ(hiddenBox.lineStart(hiddenBox.lineCount() - 1), 302);
    EXPECT_EQ(hiddenBox.tag(), QStringLiteral(u"氏名"));

    const int narrow = hiddenBox.lineCount();
    hidden.resize(400, 100);
    EXPECT_LT(hiddenBox.lineCount(), narrow);
}

TEST(QtMessageBox, StyleGivesButtonsIconDefaultAndEscape) {
    using B = QMessageBox;
    struct Case {
        int style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton first, escape;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {0, B::Ok, B::Ok, B::Ok, B::NoIcon},
        {1 + 32, B::Ok | B::Cancel, B::Ok, B::Cancel, B::Question},
        {2 + 16, B::Abort | B::Retry | B::Ignore, B::Abort, B::Abort, B::Critical},
        {3, B::Yes | B::No | B::Cancel, B::Yes, B::Cancel, B::NoIcon},
        {4 + 48, B::Yes | B::No, B::Yes, B::No, B::Warning},
        {5 + 64, B::Retry | B::Cancel, B::Retry, B::Cancel, B::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto box = QtMessageBox::build(QStringLiteral("<b>a.dad</b>"), c.style, QString());
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->defaultButton(), box->button(c.first));
        EXPECT_EQ(box->escapeButton(), box->button(c.escape));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("SUMIKADO"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
    }
    auto box = QtMessageBox::build(QStringLiteral("t"), 4, QStringLiteral(u"削除"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral(u"削除"));
    EXPECT_EQ(box->button(B::Yes)->text(), QStringLiteral(u"はい(&Y)"));
    EXPECT_EQ(box->button(B::No)->text(), QStringLiteral(u"いいえ(&N)"));
}

TEST(QtMessageBox, EnterGivesTheFirstButtonAndEscTheEscapeOne) {
    struct Case {
        int style;
        Qt::Key key;
        int answer;
    };
    const Case cases[] = {
        {mb::YesNoCancel, Qt::Key_Return, mb::Yes},
        {mb::YesNoCancel, Qt::Key_Escape, mb::Cancel},
        {mb::YesNo, Qt::Key_Escape, mb::No},
        {mb::RetryCancel, Qt::Key_Return, mb::Retry},
        {mb::AbortRetryIgnore, Qt::Key_Escape, mb::Abort},
    };
    QtMessageBox msg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const kbtest::ModalAnswer answer([key = c.key](QWidget* box) { QTest::keyClick(box, key); });
        EXPECT_EQ(msg.msgbox(QStringLiteral("?"), c.style), c.answer);
    }
}

TEST(QtMessageBox, CtrlCCopiesTheMessageText) {
    QGuiApplication::clipboard()->clear();
    QtMessageBox msg;
    const QString text = QStringLiteral(u"/home/a/ADDR.DAD\r\nは見つかりません");
    const kbtest::ModalAnswer answer([](QWidget* box) {
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(msg.msgbox(text, mb::Exclamation), mb::Ok);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// The helper that answers modal dialogs fails the test when the dialog does not come.
TEST(ModalAnswer, FailsWhenNoDialogAppears) {
    EXPECT_NONFATAL_FAILURE({ const kbtest::ModalAnswer answer([](QWidget*) {}); }, "never appeared");
    EXPECT_NONFATAL_FAILURE(
        {
            const kbtest::ModalAnswer answer([](QWidget*) {}, 20);
            QTest::qWait(100);
        },
        "within 20 ms");
}
