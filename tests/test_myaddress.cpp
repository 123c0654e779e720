// The sender editor driven with clicks and keys beside a real main window, checked on the bytes of the
// sender files it writes.
#include "data/senderfile.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/postaldrop.h"
#include "platform/core/cp932.h"
#include "print/myaddress.h"
#include "testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

// The text a new entry starts with. An entry at the end that still holds it counts as unused, so
// adding again goes there instead of appending.
const QString kPlaceholder = u"差出人住所、氏名、他"_s;

using Entries = std::vector<std::pair<int, QString>>;

// Sender records as the file holds them: number and text.
QByteArray senderRecords(const Entries& entries) {
    // The number is independent of the position: after a deletion the second record may well carry
    // 3. Packing through SenderRecord gives the expected bytes the same fixed length and padding
    // as the file's records.
    QByteArray out;
    for (const auto& [number, text] : entries) {
        SenderRecord r;
        r.senderno = int16_t(number);
        r.setText(sj(text));
        out += r.pack();
    }
    return out;
}

struct SenderEditorTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    AddressBook ab;
    Settings settings;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<SenderEditor> editor;

    void SetUp() override {
        // The seams and the folder are set before the main window is built on this address book.
        ab.seams = scripted.seams();
        ab.curdir = tmp.path();
        main = std::make_unique<MainWindow>(ab);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override {
        // The editor goes first: main is its parent and would delete it as a child while the
        // unique_ptr still owned it.
        editor.reset();
        main.reset();
    }

    QString senderPath() const { return tmp.file(u"SENDER.MYD"_s); }
    QByteArray bytes(const QString& name = u"SENDER.MYD"_s) const {
        return kbtest::readBytes(tmp.file(name));
    }

    // The sender file SENDER.MYD holding entries, in use at entry index, in a shown and active editor.
    void open(const Entries& entries, int index = 1) { openBytes(senderRecords(entries), index); }
    // The same for a sender file of these bytes.
    void openBytes(const QByteArray& content, int index = 1) {
        // The previous editor must be gone before its file is overwritten, so that it cannot go on
        // working on the new content.
        editor.reset();
        kbtest::writeBytes(senderPath(), content);
        settings.myadfile = senderPath();
        settings.myadindex = index;
        auto file = SenderFile::open(ab.seams, senderPath());
        ASSERT_TRUE(file);
        // The editor takes over the opened file, but it works on the fixture's own ab and
        // settings, so the tests can watch settings change.
        editor = std::make_unique<SenderEditor>(ab, settings, std::move(file), main.get());
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    QString shown() const { return editor->text1->toPlainText(); }

    void ctrl(Qt::Key k) {
        editor->text1->setFocus();
        QTest::keyClick(editor->text1, k, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }  // Types text at the start of the box.
    void type(const QString& text) {
        editor->text1->setFocus();
        editor->text1->moveCursor(QTextCursor::Start);
        editor->text1->insertPlainText(text);
    }
    // Lets the watch and its timer run; true once a message was shown.
    bool waitForMessage(int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (scripted.msg.shown.empty() && t.elapsed() < ms) QTest::qWait(20);
        return !scripted.msg.shown.empty();
    }
};

TEST_F(SenderEditorTest, TabLeavesTheTextForTheNextControl) {
    open({{1, u"自宅"_s}});
    editor->text1->setFocus();
    // A plain text edit would insert the tab as a character, which the text comparison would show.
    QTest::keyClick(editor->text1, Qt::Key_Tab);
    EXPECT_FALSE(editor->text1->hasFocus());
    EXPECT_EQ(shown(), u"自宅"_s);
}

TEST_F(SenderEditorTest, APostalEntryDroppedOnTheBoxGoesOnANewLine) {
    open({{1, u"〒105-0011"_s}});
    std::unique_ptr<QMimeData> mime(postaldrag::makeMimeData(cp932::encode(u"105-0011,東京都港区芝公園"_s)));
    // A text edit receives its drag events through the viewport, not on the outer widget. The
    // enter event comes before the drop, as in a real drag.
    QWidget* target = editor->text1->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The dragged data joins number and address with a comma. Just the address is added; the
    // number already in the box is not repeated.
    EXPECT_EQ(shown(), u"〒105-0011\n東京都港区芝公園"_s);
}

TEST_F(SenderEditorTest, AddingTwiceGrowsTheFileByOneRecord) {
    open({{1, u"自宅"_s}});
    editor->command2[0]->click();
    const QByteArray grown = senderRecords({{1, u"自宅"_s}, {2, kPlaceholder}});
    EXPECT_EQ(bytes(), grown);
    EXPECT_EQ(settings.myadindex, 2);
    EXPECT_EQ(shown(), kPlaceholder);
    // The bar runs from 1 to the number of entries, so its value is the entry's index.
    EXPECT_EQ(editor->vscroll1->maximum(), 2);
    EXPECT_EQ(editor->vscroll1->value(), 2);

    // From entry 1, the second press finds the untouched placeholder at the end and only moves to it.
    ctrl(Qt::Key_Up);
    // ASSERT, since the second press proves nothing unless it starts away from the last entry.
    ASSERT_EQ(settings.myadindex, 1);
    editor->command2[0]->click();
    EXPECT_EQ(bytes(), grown);
    EXPECT_EQ(settings.myadindex, 2);
    EXPECT_EQ(shown(), kPlaceholder);
}

TEST_F(SenderEditorTest, DeletingAnEntryRewritesTheFileWithoutIt) {
    const Entries three{{1, u"自宅"_s}, {2, u"会社"_s}, {3, u"実家"_s}};
    struct Case {
        int index;
        Entries remaining;
        int shownIndex;
        QString shownText;
    };
    // index counts positions, not record numbers. Deleting in the middle or at the front shows the
    // entry that moves up into the place; deleting the last one, 3, steps back to 2.
    const Case cases[] = {
        // The former entry 3 moves up to 2 and keeps its number 3.
        {2, {{1, u"自宅"_s}, {3, u"実家"_s}}, 2, u"実家"_s},
        {3, {{1, u"自宅"_s}, {2, u"会社"_s}}, 2, u"会社"_s},
        {1, {{2, u"会社"_s}, {3, u"実家"_s}}, 1, u"会社"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The scripted boxes outlive the editor, so earlier messages are cleared to keep the count
        // of one valid in each row.
        scripted.msg.shown.clear();
        open(three, c.index);
        scripted.msg.answers = {mb::Yes};
        editor->command2[1]->click();
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text, u"登録メンバーを削除しますか？\r\n");
        EXPECT_EQ(scripted.msg.shown[0].style, 52);
        EXPECT_EQ(scripted.msg.shown[0].title, u"Delete Data");
        EXPECT_EQ(bytes(), senderRecords(c.remaining));
        EXPECT_EQ(settings.myadindex, c.shownIndex);
        EXPECT_EQ(shown(), c.shownText);
        EXPECT_EQ(editor->vscroll1->maximum(), 2);
        // Hidden files are listed too, so a temporary file with a hidden name would be noticed as
        // well.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"SENDER.MYD"_s})
            << "no work file is left beside the sender file";

        // The editor goes on with the rewritten file.
        editor->command2[0]->click();
        // The new number is the count plus one, here 2 + 1 = 3, whatever numbers the others have.
        // When the former entry 3 remains, two records carry a 3, so numbers are not unique keys.
        EXPECT_EQ(bytes(), senderRecords(c.remaining) + senderRecords({{3, kPlaceholder}}));
    }
}

TEST_F(SenderEditorTest, DeletionAnsweredNoOrOfTheOnlyEntryChangesNothing) {
    open({{1, u"自宅"_s}, {2, u"会社"_s}}, 2);
    const QByteArray two = bytes();
    // Answering No must leave both the file and the entry on show as they were.
    scripted.msg.answers = {mb::No};
    editor->command2[1]->click();
    EXPECT_EQ(bytes(), two);
    EXPECT_EQ(shown(), u"会社");

    open({{1, u"自宅"_s}});
    const QByteArray one = bytes();
    // The question from the first half is dropped, so the single message counted below is the
    // refusal.
    scripted.msg.shown.clear();
    editor->command2[1]->click();
    ASSERT_EQ(scripted.msg.shown.size(), 1u) << "refused without asking";
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"削除できません"))
        << scripted.msg.shown[0].text.toStdString();
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
    EXPECT_EQ(bytes(), one);
    EXPECT_EQ(settings.myadindex, 1);
    EXPECT_EQ(shown(), u"自宅");
}

TEST_F(SenderEditorTest, OpeningAnEmptyFileGivesItThePlaceholder) {
    open({{1, u"自宅"_s}});
    ASSERT_TRUE(QDir(tmp.path()).mkdir(u"sub"_s));
    const QString dir = tmp.file(u"sub/"_s);
    kbtest::writeBytes(dir + u"other.myd"_s, {});
    // The choice ends in .txt, yet it is the .myd file that gets opened: the extension is replaced
    // before the search.
    scripted.files.answers = {FileChoice{dir, u"other.txt"_s}};
    editor->command1[1]->click();

    ASSERT_EQ(scripted.files.asked.size(), 1u);
    EXPECT_EQ(scripted.files.asked[0].prompt, u"差出人住所File名");
    EXPECT_EQ(scripted.files.asked[0].pattern, u"*.myd");
    // OTHER.MYD is found under its lower-case spelling.
    const QString path = dir + u"other.myd"_s;
    // A file without records would leave the editor no entry to show, so opening it writes record
    // 1 at once.
    EXPECT_EQ(kbtest::readBytes(path), senderRecords({{1, kPlaceholder}}));
    EXPECT_EQ(settings.myadfile, path);
    EXPECT_EQ(settings.myadindex, 1);
    EXPECT_EQ(editor->windowTitle(), path);
    EXPECT_EQ(ab.curdir, dir);
    EXPECT_EQ(shown(), kPlaceholder);
    // Changing files leaves the former one untouched.
    EXPECT_EQ(bytes(), senderRecords({{1, u"自宅"_s}}));
}

TEST_F(SenderEditorTest, TheTypedNameGetsTheSenderExtension) {
    struct Case {
        QString typed, file;
    };
    // The name is cut at its first dot, not the last, so "a.b.c" gives A.MYD and not A.B.MYD. The
    // result is in upper case.
    const Case cases[] = {
        {u"home.txt"_s, u"HOME.MYD"_s},
        {u"office"_s, u"OFFICE.MYD"_s},
        {u"a.b.c"_s, u"A.MYD"_s},
    };
    // One editor goes through all the rows, so each new file also has to take over from the one
    // before.
    open({{1, u"自宅"_s}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        scripted.files.answers = {FileChoice{tmp.path(), c.typed}};
        editor->command1[0]->click();
        EXPECT_EQ(bytes(c.file), senderRecords({{1, kPlaceholder}}));
        EXPECT_EQ(settings.myadfile, tmp.file(c.file));
        EXPECT_EQ(editor->windowTitle(), tmp.file(c.file));
    }
    // The same conversion called directly, without the dialog.
    EXPECT_EQ(senderFileName(u"sender.abc"_s), u"SENDER.MYD");
}

TEST_F(SenderEditorTest, RefusedNewOrOpenKeepsTheOldFileInUse) {
    open({{1, u"自宅"_s}});
    const QByteArray used = senderRecords({{1, u"会社"_s}, {2, u"実家"_s}});
    kbtest::writeBytes(tmp.file(u"USED.MYD"_s), used);

    // "used" becomes USED.MYD, which exists, so creating it must be refused before anything is
    // written.
    scripted.files.answers = {FileChoice{tmp.path(), u"used"_s}};
    editor->command1[0]->click();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, tmp.file(u"USED.MYD"_s) + u"\r\n同名ファイルが存在します.\r\n"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, 48);
    EXPECT_EQ(scripted.msg.shown[0].title, u"Warning Message");
    EXPECT_EQ(bytes(u"USED.MYD"_s), used);

    scripted.files.answers = {FileChoice{tmp.path(), u"none.myd"_s}};
    editor->command1[1]->click();
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_EQ(scripted.msg.shown[1].text, tmp.file(u"NONE.MYD"_s) + u"\r\nは見つかりません"_s);
    EXPECT_EQ(scripted.msg.shown[1].title, u"File Open Error");
    // Looking for a file to open must not create it.
    EXPECT_FALSE(QFile::exists(tmp.file(u"NONE.MYD"_s)));

    scripted.files.answers = {};  // the dialog cancelled
    editor->command1[1]->click();

    EXPECT_EQ(settings.myadfile, senderPath());
    EXPECT_EQ(editor->windowTitle(), senderPath());
    // Adding an entry shows that the old file is still open and writable after three failed
    // changes, not merely still named in the settings.
    editor->command2[0]->click();
    EXPECT_EQ(bytes(), senderRecords({{1, u"自宅"_s}, {2, kPlaceholder}}));
}

TEST_F(SenderEditorTest, TwelveEntriesPageByThree) {
    Entries twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back({i, u"住所%1"_s.arg(i)});
    open(twelve, 5);
    EXPECT_EQ(editor->vscroll1->minimum(), 1);
    EXPECT_EQ(editor->vscroll1->maximum(), 12);
    EXPECT_EQ(editor->vscroll1->pageStep(), 3);
    EXPECT_EQ(editor->vscroll1->value(), 5);
    EXPECT_EQ(shown(), u"住所5");

    // Moving the bar changes entry just as the keys do, and the index in settings follows.
    editor->vscroll1->setValue(9);
    EXPECT_EQ(settings.myadindex, 9);
    EXPECT_EQ(shown(), u"住所9");

    // An entry number past the end, as a settings file may hold it, starts at entry 1.
    open(twelve, 20);
    EXPECT_EQ(settings.myadindex, 1);
    EXPECT_EQ(shown(), u"住所1");
}

TEST_F(SenderEditorTest, PagingSavesTheTextAndCtrlURestoresIt) {
    open({{1, u"自宅"_s}, {2, u"会社"_s}, {3, u"実家"_s}});
    // The leading blanks and the bare line feed both differ from what the file stores: two blanks
    // become an indent code and the line break becomes CR LF.
    editor->text1->setPlainText(u"  新住所\n東京都"_s);
    ctrl(Qt::Key_Down);
    SenderRecord first;
    first.senderno = 1;
    first.setText(indentCode(2) + sj(u"新住所\r\n東京都"_s));
    // Records have a fixed length, so the first one can be cut out by its size.
    EXPECT_EQ(bytes().left(kSenderRecordLength), first.pack());
    EXPECT_EQ(settings.myadindex, 2);
    EXPECT_EQ(shown(), u"会社");

    const QByteArray saved = bytes();
    editor->text1->setPlainText(u"書きかけ"_s);
    ctrl(Qt::Key_U);
    EXPECT_EQ(shown(), u"会社");
    ctrl(Qt::Key_Up);
    // Restoring the text also has to drop the edit; otherwise moving up would write the entry
    // again.
    EXPECT_EQ(bytes(), saved);
    // Read back, the indent code turns into two blanks and CR LF into one line feed.
    EXPECT_EQ(shown(), u"  新住所\n東京都");

    // An empty text is never saved; the entry keeps its text.
    editor->text1->setPlainText(u"   "_s);
    ctrl(Qt::Key_Down);
    EXPECT_EQ(bytes(), saved);

    // None of the moves so far met an end of the list. From entry 2, the first Ctrl+Down below
    // reaches 3 and the second one beeps there.
    EXPECT_EQ(scripted.beeper.count, 0);
    ctrl(Qt::Key_Down);
    ctrl(Qt::Key_Down);
    EXPECT_EQ(settings.myadindex, 3);
    EXPECT_EQ(scripted.beeper.count, 1) << "Ctrl+Down on the last entry";
    editor->vscroll1->setValue(1);
    ctrl(Qt::Key_Up);
    EXPECT_EQ(scripted.beeper.count, 2) << "Ctrl+Up on the first entry";

    editor->text1->setPlainText(u"ABC  "_s);
    ctrl(Qt::Key_A);
    EXPECT_EQ(editor->textBox().selectionStart(), 0);
    // Of the five characters "ABC  " three are selected: the trailing blanks stay out.
    EXPECT_EQ(editor->textBox().selectionLength(), 3);
}

TEST_F(SenderEditorTest, TextCp932CannotHoldIsSavedAsGetaAndTheUserIsTold) {
    open({{1, u"自宅"_s}, {2, u"会社"_s}});
    editor->text1->setPlainText(u"森鷗外"_s);
    ctrl(Qt::Key_Down);
    // The character that CP932 lacks is replaced, its neighbours stay, and the record is saved
    // despite the warning.
    EXPECT_EQ(bytes().left(kSenderRecordLength), senderRecords({{1, u"森〓外"_s}}));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"〓")) << scripted.msg.shown[0].text.toStdString();
    EXPECT_EQ(scripted.beeper.count, 1);
}

// An entry holding bytes the codec cannot show, as the file format allows: 80, A0, FD to FF, an
// unassigned pair (85 40), and a lone lead byte (82) as the very last byte of the text.
QByteArray hostileSender() {
    SenderRecord r;
    r.senderno = 1;
    r.setText(sj(u"東京都"_s) + "\x80\xA0\xFD\xFE\xFF\r\n" + "\x85\x40" + sj(u"山田"_s));
    QByteArray bytes = r.pack();
    // Set after packing, because the text ends well before the record does; through setText() this
    // byte would follow the name directly.
    bytes[kSenderRecordLength - 1] = '\x82';
    return bytes;
}

TEST_F(SenderEditorTest, LeavingAnUneditedEntryKeepsItsBytes) {
    // A second record gives Ctrl+Down somewhere to go and shows whether a save runs over into its
    // neighbour.
    const QByteArray second = senderRecords({{2, u"会社"_s}});
    struct Action {
        const char* what;
        std::function<void()> run;
    } actions[] = {
        {"Ctrl+Down", [&] { ctrl(Qt::Key_Down); }},
        {"focus leaving the box",
         [&] {
             editor->text1->setFocus();
             // The delete button receives the focus but is not pressed; losing the focus is itself
             // an occasion to save.
             editor->command2[1]->setFocus();
             QCoreApplication::processEvents();
         }},
        {"追加", [&] { editor->command2[0]->click(); }},
        {"Ctrl+U, then Ctrl+Down",
         [&] {
             // After an edit and Ctrl+U the entry must count as unedited again, original bytes
             // included: saving the text on show would turn the unreadable ones into 〓.
             editor->text1->setPlainText(u"書きかけ"_s);
             ctrl(Qt::Key_U);
             ctrl(Qt::Key_Down);
         }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        openBytes(hostileSender() + second);
        scripted.msg.shown.clear();
        a.run();
        // Two records are compared, not the whole file, because 追加 appends a third.
        EXPECT_EQ(bytes().left(2 * kSenderRecordLength), hostileSender() + second);
        EXPECT_TRUE(scripted.msg.shown.empty()) << "no warning for an entry nobody edited";
    }

    // Edited, the entry is saved with 〓 in place of what cannot be shown, and the user is told.
    openBytes(hostileSender() + second);
    scripted.msg.shown.clear();
    editor->text1->setPlainText(shown().replace(u"山田"_s, u"山本"_s));
    ctrl(Qt::Key_Down);
    // The bytes 80, A0, FD, FE and FF give five 〓, and the pair 85 40 gives one after the line
    // break. The lone 82 at the end of the record is gone, since the record is packed anew from
    // the text.
    EXPECT_EQ(bytes().left(kSenderRecordLength), senderRecords({{1, u"東京都〓〓〓〓〓\r\n〓山本"_s}}));
    EXPECT_EQ(bytes().mid(kSenderRecordLength), second);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"〓")) << scripted.msg.shown[0].text.toStdString();
}

TEST_F(SenderEditorTest, FocusColoursTheBoxAndLeavingItSaves) {
    open({{1, u"自宅"_s}});
    editor->text1->setFocus();
    QCoreApplication::processEvents();
    // lasttext points to the text box used last; it moves here when the box gets the focus.
    EXPECT_EQ(ab.lasttext, &editor->textBox());
    EXPECT_EQ(editor->text1->palette().color(QPalette::Base),
              QApplication::palette(editor->text1).color(QPalette::Base));

    editor->text1->setPlainText(u"会社"_s);
    editor->command2[1]->setFocus();  // any control of the window
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text1->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(editor->text1->palette().color(QPalette::Text), QColor(Qt::black));
    // Leaving the box has saved the text without any key or button being pressed.
    EXPECT_EQ(bytes(), senderRecords({{1, u"会社"_s}}));

    editor->command2[2]->click();
    EXPECT_FALSE(editor->isVisible());
    // Closing hides the editor and hands lasttext back to the main window, so that it does not
    // stay on a box out of sight.
    EXPECT_EQ(ab.lasttext, &main->addressBox());
    // Shown again after work in the main window, the window still holds its entry, and becoming active
    // makes its box the last one. (Activation is waited for on the application's active window: a
    // hidden tool window still counts as active for its parent's native window.)
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }));
    editor->show();
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == editor.get(); }));
    EXPECT_EQ(ab.lasttext, &editor->textBox());
    EXPECT_EQ(shown(), u"会社");
}

TEST_F(SenderEditorTest, AnEditorNeverShownFitsItsEntryToTheBoxItWillBe) {
    // Right-aligned by five blanks; a default-sized hidden box would have dropped them.
    kbtest::writeBytes(senderPath(), senderRecords({{1, u"\b5東京都港区芝公園四丁目"_s}}));
    settings.myadfile = senderPath();
    settings.sender = {FontSpec{u"IPAMincho"_s, 9, false}, true};
    // show() is not called, so the entry has to be fitted during construction, at the width the
    // box will have. This editor is a local and is gone before TearDown destroys its parent.
    SenderEditor hidden(ab, settings, SenderFile::open(ab.seams, senderPath()), main.get());
    EXPECT_EQ(hidden.text1->toPlainText(), u"     東京都港区芝公園四丁目");
    EXPECT_EQ(hidden.windowTitle(), senderPath());
}

TEST_F(SenderEditorTest, PlacedBesideTheCommentBox) {
    open({{1, u"自宅"_s}});
    main->move(100, 80);
    editor->placeBesideCard(*main);
    // Everything of the main window above and below its central widget, the menu bar included. At
    // 15 twips to the pixel, 1560, 180 and 400 become 104, 12 and 27, and 3528 becomes 235; with
    // main at x = 100 the editor stands at x = 243.
    const int frameheight = main->frameGeometry().height() - main->centralWidget()->height();
    // The card's left (1560 twips), the comment box's left (180) and top (3528) in it, and 400 twips.
    EXPECT_EQ(editor->pos(), QPoint(main->x() + 104 + 12 + 27, main->y() + 235 + frameheight));
    EXPECT_GT(frameheight, 0) << "the menu bar lies outside the client";
    EXPECT_EQ(editor->size(), QSize(220, 136));
}

}  // namespace

// The sender file replaced by another program (a file renamed over it) or removed while the editor is
// open: the edit goes into neither file, stays in the box and on the clipboard, and the user is told
// which file changed. Reopened on "Yes", the next save writes the edit into the file now at the name.
TEST_F(SenderEditorTest, AChangedSenderFileIsNotWrittenAndTheEditKept) {
    open({{1, u"自宅"_s}});
    const QByteArray replacement = senderRecords({{1, u"別宅"_s}});
    kbtest::writeBytes(senderPath() + u".new"_s, replacement);
    ASSERT_EQ(::rename(QFile::encodeName(senderPath() + u".new"_s).constData(),
                       QFile::encodeName(senderPath()).constData()),
              0);
    editor->text1->setPlainText(u"新しい住所"_s);
    scripted.msg.answers = {mb::Yes};
    editor->savesender();
    EXPECT_EQ(bytes(), replacement);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.startsWith(senderPath()));
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"置き換えられました"_s));
    EXPECT_EQ(shown(), u"新しい住所"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"新しい住所"_s);
    editor->savesender();
    EXPECT_EQ(bytes(), senderRecords({{1, u"新しい住所"_s}}));

    // Removed: told, with nothing to reopen; no file is made anew.
    scripted.msg.shown.clear();
    ASSERT_TRUE(QFile::remove(senderPath()));
    editor->text1->setPlainText(u"もう一度"_s);
    editor->savesender();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"削除されたか"_s));
    EXPECT_EQ(scripted.msg.shown[0].style, mb::OkOnly | mb::Exclamation);
    EXPECT_FALSE(QFile::exists(senderPath()));
    EXPECT_EQ(shown(), u"もう一度"_s);
}

// The editor's own saves, additions and deletions, watched, are never taken for another program's.
TEST_F(SenderEditorTest, TheEditorsOwnWritesAreNeverTakenForAChange) {
    open({{1, u"自宅"_s}, {2, u"会社"_s}});
    type(u"新"_s);
    ctrl(Qt::Key_Down);
    editor->command2[0]->click();
    scripted.msg.answers = {mb::Yes};
    editor->command2[1]->click();  // deletes the new entry: the file is renamed into place
    QTest::qWait(400);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].title, u"Delete Data"_s);
    EXPECT_EQ(bytes(), senderRecords({{1, u"新自宅"_s}, {2, u"会社"_s}}));
}

// Cut short by another program, extended, replaced by a rename, removed or made read-only while the
// editor is open: told as it happens, naming the file. The edit stays in the box and goes on the
// clipboard; paging on and saving write nothing and ask again; the file at the name and the one the
// editor had open keep another program's bytes. A file that can be opened again takes the edit once the
// user says yes.
TEST_F(SenderEditorTest, ASenderFileChangedByAnotherProgramIsToldAsItHappens) {
    const Entries entries = {{1, u"自宅"_s}, {2, u"会社"_s}, {3, u"実家"_s}};
    using ReadOnlyFile = std::optional<kbtest::ReadOnly>;
    struct Case {
        const char* what;
        QString told;
        bool reopenOffered;
        std::function<void(const QString&, ReadOnlyFile&)> change;
    };
    const Case cases[] = {
        {"cut short", u"短くされました"_s, true,
         [](const QString& p, ReadOnlyFile&) {
             ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), kSenderRecordLength), 0);
         }},
        {"extended", u"書き足されました"_s, true,
         [](const QString& p, ReadOnlyFile&) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(senderRecords({{4, u"別荘"_s}}));
         }},
        {"replaced", u"別のファイルに置き換えられました"_s, true,
         [](const QString& p, ReadOnlyFile&) {
             kbtest::writeBytes(p + u".new"_s, senderRecords({{1, u"別宅"_s}}));
             ASSERT_EQ(
                 ::rename(QFile::encodeName(p + u".new"_s).constData(), QFile::encodeName(p).constData()), 0);
         }},
        {"removed", u"削除されたか"_s, false,
         [](const QString& p, ReadOnlyFile&) { ASSERT_TRUE(QFile::remove(p)); }},
        {"read-only", u"書き込みできないようにされました"_s, false,
         [](const QString& p, ReadOnlyFile& readOnly) { readOnly.emplace(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(senderPath(), QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_NO_FATAL_FAILURE(open(entries));
        scripted.msg.shown.clear();
        // A link to the file the editor has open shows whether anything reached it.
        const QString old = tmp.file(u"OLD.LNK"_s);
        QFile::remove(old);
        ASSERT_EQ(::link(QFile::encodeName(senderPath()).constData(), QFile::encodeName(old).constData()), 0);
        type(u"新"_s);
        ReadOnlyFile readOnly;
        c.change(senderPath(), readOnly);
        if (readOnly && !readOnly->why().isEmpty()) {
            std::printf("read-only case skipped: %s\n", qPrintable(readOnly->why()));
            continue;
        }
        const QByteArray atName = QFile::exists(senderPath()) ? bytes() : QByteArray();
        const QByteArray oldBefore = kbtest::readBytes(old);

        scripted.msg.answers = {mb::No, mb::No, mb::No};
        ASSERT_TRUE(waitForMessage()) << "told before the user does anything";
        const auto& told = scripted.msg.shown[0];
        EXPECT_EQ(told.title, u"File Changed"_s);
        EXPECT_TRUE(told.text.startsWith(senderPath() + u"\r\n"_s)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(c.told)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(u"クリップボード"_s));
        EXPECT_EQ(told.style, (c.reopenOffered ? mb::YesNo : mb::OkOnly) | mb::Exclamation);
        EXPECT_EQ(QApplication::clipboard()->text(), u"新自宅"_s);
        EXPECT_EQ(shown(), u"新自宅"_s);

        // Paging on and saving: refused and asked again; the box stays on the edited entry.
        ctrl(Qt::Key_Down);
        EXPECT_EQ(settings.myadindex, 1);
        EXPECT_EQ(editor->vscroll1->value(), 1);
        EXPECT_FALSE(editor->savesender());
        QTest::qWait(300);
        ASSERT_EQ(scripted.msg.shown.size(), 3u);
        for (const auto& m : scripted.msg.shown) EXPECT_EQ(m.title, u"File Changed"_s);
        EXPECT_EQ(shown(), u"新自宅"_s);
        EXPECT_TRUE(kbtest::readBytes(old) == oldBefore);
        if (atName.isEmpty()) {
            EXPECT_FALSE(QFile::exists(senderPath())) << "no file is made anew";
        } else {
            EXPECT_TRUE(bytes() == atName);
        }
        if (!c.reopenOffered) continue;

        // Said yes: the file at the name is opened again and the next save writes the edit into its entry.
        scripted.msg.answers = {mb::Yes};
        EXPECT_FALSE(editor->savesender());
        EXPECT_EQ(shown(), u"新自宅"_s);
        EXPECT_TRUE(editor->savesender());
        const QByteArray saved = senderRecords({{1, u"新自宅"_s}}) + atName.mid(kSenderRecordLength);
        EXPECT_TRUE(bytes() == saved);
        EXPECT_EQ(editor->vscroll1->maximum(), int(atName.size() / kSenderRecordLength));
        QTest::qWait(300);
        EXPECT_EQ(scripted.msg.shown.size(), 4u) << "nothing told after the own save";
    }
}

// A file cut short under the editor and paged through at once, before the watch has told of it: no
// crash and no entry read from what the file no longer holds (its mapping would show zero bytes); the
// box stays on the entry in use, the cut is told, and the reopened file pages over what is left.
TEST_F(SenderEditorTest, PagingThroughACutSenderFileReadsNothingItLost) {
    open({{1, u"自宅"_s}, {2, u"会社"_s}, {3, u"実家"_s}});
    ASSERT_EQ(::truncate(QFile::encodeName(senderPath()).constData(), kSenderRecordLength), 0);
    scripted.msg.answers = {mb::Yes};
    ctrl(Qt::Key_Down);
    EXPECT_EQ(settings.myadindex, 1);
    EXPECT_EQ(shown(), u"自宅"_s);
    EXPECT_EQ(editor->vscroll1->value(), 1);
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"短くされました"_s));
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"開き直しますか"_s));
    EXPECT_EQ(editor->myadcount(), 1);
    EXPECT_EQ(editor->vscroll1->maximum(), 1);
    EXPECT_EQ(shown(), u"自宅"_s);
    type(u"新"_s);
    ctrl(Qt::Key_Down);  // beeps at the last entry
    EXPECT_TRUE(editor->savesender());
    EXPECT_EQ(bytes(), senderRecords({{1, u"新自宅"_s}}));
    EXPECT_EQ(scripted.msg.shown.size(), 1u);
}

// An entry the file does not hold is no entry, not a blank one: before the first and past the last.
TEST(SenderFileRead, OnlyTheEntriesTheFileHolds) {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    const QString path = tmp.file(u"SENDER.MYD"_s);
    kbtest::writeBytes(path, senderRecords({{1, u"自宅"_s}, {2, u"会社"_s}}));
    const auto file = SenderFile::open(scripted.seams(), path);
    ASSERT_TRUE(file);
    const auto second = file->read(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), sj(u"会社"_s));
    for (int n : {0, 3}) EXPECT_FALSE(file->read(n)) << n;
}
