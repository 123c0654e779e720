// The font window over a real main window and sender editor: the face list from a recording printer,
// what each activation shows, and what "設定" does to the boxes and to the records on disk.
#include "data/datafiles.h"
#include "data/senderfile.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/recordingprinter.h"
#include "print/myaddress.h"
#include "print/selfont.h"
#include "records.h"
#include "testutil.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

// A line that fits the boxes with its five-blank indent at 9 points and is wider than them, even
// without the indent, at 30 points.
const QString kLongLine = u"東京都港区芝公園四丁目"_s;
// Stored form of the text: CR LF between the lines, where the edit widget reports a single line
// feed. The two constants differ by nothing but the leading indent, so a record that changes from
// one to the other has lost its indent and nothing else.
const QByteArray kIndentedText = indentCode(5) + sj(kLongLine) + "\r\n" + sj(u"二番八号"_s);
const QByteArray kUnindentedText = sj(kLongLine) + "\r\n" + sj(u"二番八号"_s);

// Name and comment are fixed, so comparing a whole file with member(...) also proves that a change
// of address text left the neighbouring fields as they were.
QByteArray member(const QByteArray& addr) {
    return kbtest::recordBytes(0, sj(u"山田太郎"_s), addr, sj(u"友人"_s));
}

// Packed bytes of entry 1, which serve as the complete sender file of the fixture.
QByteArray senderEntry(const QByteArray& text) {
    SenderRecord r;
    r.senderno = 1;
    r.setText(text);
    return r.pack();
}

const FontSpec kMincho9{u"IPAMincho"_s, 9, false};

// Real windows over a temporary directory. Focus decides which box ab.lasttext refers to,
// openForLastText or an activation loads that box's font into the font window, and command1[1]
// ("設定") applies it. The font window and the editor hold raw pointers to objects made before them,
// so the order of creation and destruction matters.
struct FontWindowTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    AddressBook ab;
    Settings settings;
    RecordingPrinter printer;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<SenderEditor> editor;
    std::unique_ptr<FontWindow> fonts;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.curdir = tmp.path();
        main = std::make_unique<MainWindow>(ab);
        // The fonts are set before the record is opened because the wrapping depends on them: at 9
        // points the indent fits and the address stays on two lines.
        for (QtTextBox* b : {&main->addressBox(), &main->namaeBox(), &main->commentsBox()})
            b->setFont(kMincho9);
        main->show();
        main->activateWindow();
        // A fatal failure here leaves SetUp early and the test body is not run. TearDown still
        // runs, and resetting pointers that are still null does nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));

        // Both files have to be on disk before openPath is called.
        kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), member(kIndentedText));
        kbtest::writeBytes(tmp.file(u"ADDR.pnt"_s), kbtest::words({1}));
        ASSERT_TRUE(main->openPath(tmp.file(u"ADDR.DAD"_s), 0));

        kbtest::writeBytes(senderPath(), senderEntry(kIndentedText));
        settings.myadfile = senderPath();
        // Same face and size as the main window's boxes, so the indented text fits the sender
        // editor as well.
        settings.sender = {kMincho9, true};
        editor = std::make_unique<SenderEditor>(ab, settings, SenderFile::open(ab.seams, senderPath()),
                                                main.get());

        // The window takes the printer by address and the tests assign printer.faces after this
        // point, so the list has to be filled on opening, not in the constructor.
        fonts = std::make_unique<FontWindow>(ab, &printer, main.get());
        fonts->setSenderEditor(editor.get());
        // Ctrl+F in the editor reaches the font window through this hook. It captures the fixture,
        // so it may run only while fonts is set.
        editor->onFontWindow = [this] { fonts->openForLastText(); };
    }
    // Reverse order of creation: the font window points to the editor, and both were given a
    // pointer to the main window.
    void TearDown() override {
        fonts.reset();
        editor.reset();
        main.reset();
    }

    QString senderPath() const { return tmp.file(u"SENDER.MYD"_s); }
    // Reads the file afresh on each call, so the comparisons see what was written and not what the
    // program holds in memory.
    QByteArray dataBytes() const { return kbtest::readBytes(tmp.file(u"ADDR.DAD"_s)); }

    // Activation comes first because Qt gives a widget in an inactive window the keyboard focus
    // only once that window becomes active. The ASSERT leaves this helper, not the calling test,
    // so a failure is recorded but the test goes on.
    void focus(QWidget* window, QWidget* box) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        box->setFocus();
        QCoreApplication::processEvents();
    }
    // The focus has to be in the box before openForLastText runs, since that call takes its target
    // from ab.lasttext.
    void openFor(QWidget* box) {
        focus(main.get(), box);
        fonts->openForLastText();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fonts.get()));
    }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < fonts->list1->count(); ++i) out << fonts->list1->item(i)->text();
        return out;
    }
};

TEST(VerticalFaces, OnlyFacesWithAnUprightVariantOnceEachSorted) {
    // "@IPAMincho" comes twice and yields one entry, "Plain Sans" has no "@" twin and drops out,
    // and a bare "@" names nothing. "@a" and "@b" count although "a" and "b" are not listed
    // themselves. Sorting ignores case: by character code "IPAGothic" would come before "a".
    EXPECT_EQ(verticalFaces({u"IPAMincho"_s, u"@IPAMincho"_s, u"Plain Sans"_s, u"IPAGothic"_s,
                             u"@IPAGothic"_s, u"@IPAMincho"_s, u"@"_s, u"@b"_s, u"@a"_s}),
              (QStringList{u"a"_s, u"b"_s, u"IPAGothic"_s, u"IPAMincho"_s}));
}

TEST_F(FontWindowTest, TheListShowsThePrinterFacesAndSelectsTheBoxFaceEvenWhenItSortsFirst) {
    printer.faces = {u"IPAMincho"_s, u"@IPAMincho"_s, u"Plain Sans"_s,
                     u"IPAGothic"_s, u"@IPAGothic"_s, u"@IPAGothic"_s};
    main->addressBox().setFont({u"IPAGothic"_s, 12, true});
    openFor(main->addressEdit);
    EXPECT_EQ(fonts->windowTitle(), u"住所");
    EXPECT_EQ(listed(), (QStringList{u"IPAGothic"_s, u"IPAMincho"_s}));
    // Current and selected are separate states in Qt, so both are checked. The face sits in row 0
    // here.
    ASSERT_TRUE(fonts->list1->currentItem());
    EXPECT_EQ(fonts->list1->currentItem()->text(), u"IPAGothic");
    EXPECT_TRUE(fonts->list1->currentItem()->isSelected());
    // The leading blank is the place of the sign, the same form classicNumber gives.
    EXPECT_EQ(fonts->text1->text(), u" 12");
    EXPECT_TRUE(fonts->check1->isChecked());
    // At 96 dpi a pixel is 15 twips: 500 / 15 = 33.3 gives 33, and 1000 / 15 = 66.7 gives 67.
    EXPECT_EQ(fonts->pos(), main->pos() + QPoint(33, 67));  // 500 and 1000 twips
}

// Under a Japanese locale the printer lists IPAMincho as "IPA明朝": the box's face is still found in the
// list, and a new size keeps the name the box (and so the settings file) holds.
TEST_F(FontWindowTest, TheBoxFaceIsFoundUnderAnotherOfItsNamesAndKeepsItsOwnName) {
    printer.faces = {u"IPAGothic"_s, u"@IPAGothic"_s, u"IPA明朝"_s, u"@IPA明朝"_s};
    main->addressBox().setFont({u"IPAMincho"_s, 12, false});
    openFor(main->addressEdit);
    ASSERT_TRUE(fonts->list1->currentItem());
    EXPECT_EQ(fonts->list1->currentItem()->text(), u"IPA明朝");
    EXPECT_TRUE(fonts->list1->currentItem()->isSelected());
    // The size alone changes. The selected row stays on the other name of the same face, so the
    // box must keep "IPAMincho".
    fonts->text1->setText(u"14"_s);
    fonts->command1[1]->click();
    EXPECT_EQ(main->addressBox().font(), (FontSpec{u"IPAMincho"_s, 14, false}));
    // Picking a different face does replace the name, and the 14 typed before still stands in the
    // size box.
    fonts->list1->setCurrentRow(0);
    fonts->command1[1]->click();
    EXPECT_EQ(main->addressBox().font(), (FontSpec{u"IPAGothic"_s, 14, false}));
}

TEST_F(FontWindowTest, EachActivationShowsTheFontOfTheLastBox) {
    main->addressBox().setFont({u"IPAMincho"_s, 12, true});
    main->namaeBox().setFont({u"IPAGothic"_s, 10.5, false});
    openFor(main->addressEdit);
    EXPECT_TRUE(fonts->check1->isChecked());

    // The target changes by focus alone, without another openForLastText, so the values below must
    // come from the activation.
    focus(main.get(), main->namaeEdit);
    fonts->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fonts.get()));
    EXPECT_EQ(fonts->text1->text(), u" 10.5");
    EXPECT_FALSE(fonts->check1->isChecked());
    EXPECT_EQ(fonts->list1->currentItem()->text(), u"IPAGothic");
    EXPECT_EQ(fonts->windowTitle(), u"住所") << "the caption keeps the box it was opened for";

    // "設定" applies to the name box now; nothing of the address box changes.
    fonts->text1->setText(u"14"_s);
    fonts->command1[1]->click();
    EXPECT_EQ(main->namaeBox().font(), (FontSpec{u"IPAGothic"_s, 14, false}));
    EXPECT_EQ(main->addressBox().font(), (FontSpec{u"IPAMincho"_s, 12, true}));
}

TEST_F(FontWindowTest, ALargerAddressSizeRewrapsTheBoxAndRewritesTheRecord) {
    QtTextBox& address = main->addressBox();
    // Starting point for the comparison below: two lines, with the indent in place.
    ASSERT_EQ(address.lineCount(), 2);
    ASSERT_TRUE(main->addressEdit->toPlainText().startsWith(u"     "_s));
    main->addressEdit->setPlainText(u"書きかけ"_s);  // unsaved typing gives way to the stored text

    openFor(main->addressEdit);
    fonts->text1->setText(u"30"_s);
    fonts->command1[1]->click();

    EXPECT_EQ(address.font(), (FontSpec{u"IPAMincho"_s, 30, false}));
    EXPECT_GT(address.lineCount(), 2) << "the long line now wraps";
    // toPlainText holds the line breaks of the text but not those made by wrapping, so it shows
    // one break while lineCount is above 2.
    EXPECT_EQ(main->addressEdit->toPlainText(), kLongLine + u"\n二番八号"_s) << "the indent no longer fits";
    // The new layout goes to the data file at once, without a separate save.
    EXPECT_EQ(dataBytes(), member(kUnindentedText));
    EXPECT_TRUE(scripted.msg.shown.empty());
}

TEST_F(FontWindowTest, CtrlFInTheSenderEditorRewrapsItsTextWithoutWritingTheFile) {
    // Snapshots of both files: the sender text is laid out again in the editor, but neither file
    // may change.
    const QByteArray before = kbtest::readBytes(senderPath());
    const QByteArray data = dataBytes();
    editor->show();
    focus(editor.get(), editor->text1);
    ASSERT_TRUE(editor->text1->toPlainText().startsWith(u"     "_s));
    QTest::keyClick(editor->text1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fonts.get()));
    EXPECT_EQ(fonts->windowTitle(), u"差出人住所");
    EXPECT_EQ(fonts->text1->text(), u" 9");

    fonts->text1->setText(u"30"_s);
    fonts->command1[1]->click();
    EXPECT_EQ(editor->font(), (FontSpec{u"IPAMincho"_s, 30, false}));
    EXPECT_EQ(editor->text1->toPlainText(), kLongLine + u"\n二番八号"_s);
    EXPECT_GT(editor->textBox().lineCount(), 2);
    EXPECT_EQ(kbtest::readBytes(senderPath()), before);
    EXPECT_EQ(dataBytes(), data);
}

TEST_F(FontWindowTest, ASizeThatIsNotAPositiveNumberIsRefused) {
    openFor(main->addressEdit);
    const QByteArray data = dataBytes();
    // Zero, a negative number and text without a number must all be refused alike.
    for (const QString& typed : {u"0"_s, u"-3"_s, u"abc"_s}) {
        SCOPED_TRACE(typed.toStdString());
        // Emptied for each value, so a count of 1 means one message for this click.
        scripted.msg.shown.clear();
        fonts->text1->setText(typed);
        // Ticking bold as well shows that a refusal applies nothing: the box must still equal
        // kMincho9, which is not bold.
        fonts->check1->setChecked(true);
        fonts->command1[1]->click();
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text, u"フォントサイズには正の数を入力してください．");
        EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
        EXPECT_EQ(main->addressBox().font(), kMincho9);
        // The rejected text is replaced by the size the box really has.
        EXPECT_EQ(fonts->text1->text(), u" 9");
        EXPECT_EQ(dataBytes(), data);
    }
}

TEST_F(FontWindowTest, WithNoBoxFocusedYetTheWindowDoesNotOpen) {
    // Showing the main window may already have put the focus in a box, so the pointer is cleared
    // by hand.
    ab.lasttext = nullptr;
    fonts->openForLastText();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              u"フォントを設定するテキストボックスに\r\nまず，フォーカスをおいてください"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, 48);
    EXPECT_EQ(scripted.msg.shown[0].title, defaultTitle());
    EXPECT_FALSE(fonts->isVisible());
}

}  // namespace

namespace {

TEST_F(FontWindowTest, VerticalConversionCheckBoxesShowAndSetTheirOptions) {
    // isVisibleTo tells whether the box would show once its window does. Plain isVisible would be
    // false here in any case, because the window is not open yet.
    EXPECT_FALSE(fonts->kanjicheck->isVisibleTo(fonts.get())) << "hidden until offered";
    settings.fullKana = true;
    // The check boxes write through these pointers as soon as they are clicked, without "設定", so
    // the options must outlive the window.
    fonts->setVerticalOptions(&settings.kanjiDigits, &settings.fullKana);
    openFor(main->addressEdit);
    ASSERT_TRUE(fonts->kanjicheck->isVisible());
    EXPECT_FALSE(fonts->kanjicheck->isChecked());
    EXPECT_TRUE(fonts->kanacheck->isChecked());
    // The two options start out opposite, so clicking both shows that each box changes its own
    // option.
    QTest::mouseClick(fonts->kanjicheck, Qt::LeftButton);
    QTest::mouseClick(fonts->kanacheck, Qt::LeftButton);
    EXPECT_TRUE(settings.kanjiDigits);
    EXPECT_FALSE(settings.fullKana);
}

TEST_F(FontWindowTest, LayoutCheckBoxesShowAndSetTheirOptions) {
    fonts->setVerticalOptions(&settings.kanjiDigits, &settings.fullKana);
    EXPECT_FALSE(fonts->tcycheck->isVisibleTo(fonts.get())) << "hidden until offered";
    // The second pair of check boxes needs room of its own, so offering it has to make the window
    // taller than it was with the first pair.
    const int before = fonts->height();
    fonts->setLayoutOptions(&settings.tateChuYoko, &settings.kanjiTens);
    EXPECT_GT(fonts->height(), before);
    openFor(main->addressEdit);
    ASSERT_TRUE(fonts->tcycheck->isVisible());
    ASSERT_TRUE(fonts->tenscheck->isVisible());
    EXPECT_EQ(fonts->tcycheck->text(), u"縦書き: 2桁の数字を縦中横に");
    EXPECT_EQ(fonts->tenscheck->text(), u"縦書き: 漢数字を十・百の形で");
    // Settings starts with tateChuYoko on and kanjiTens off, and each click below reverses one of
    // them.
    EXPECT_TRUE(fonts->tcycheck->isChecked());
    EXPECT_FALSE(fonts->tenscheck->isChecked());
    QTest::mouseClick(fonts->tcycheck, Qt::LeftButton);
    QTest::mouseClick(fonts->tenscheck, Qt::LeftButton);
    EXPECT_FALSE(settings.tateChuYoko);
    EXPECT_TRUE(settings.kanjiTens);
    // Inside the window.
    EXPECT_LE(fonts->tenscheck->geometry().bottom(), fonts->height());
}

}  // namespace
