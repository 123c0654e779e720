// The margin window driven with clicks and keys, checked on the margins text it stores, character by
// character (the numbers carry a leading blank when they are not negative).
#include "print/margin.h"
#include "testutil.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kb;
using namespace Qt::StringLiterals;

namespace {

// Drives a MarginWindow beside a small parent window and compares the text in margins, which the
// window receives on construction and writes on accept. open() creates the window when win is
// empty and otherwise shows the same one again, so a test can check what survives a closing.
// type() and click() then stand in for the user. The member order matters: win is destroyed before
// its parent main, which would otherwise delete it as a child first, and before the margins text
// it works on.
struct MarginTest : ::testing::Test {
    QWidget main;
    QString margins;
    std::unique_ptr<MarginWindow> win;

    void SetUp() override {
        main.setGeometry(200, 150, 300, 200);
        main.show();
    }

    void open() {
        // A second open() keeps the window and whatever its controls hold. Reset win first for a
        // fresh one, or create it beforehand when it needs options set before it is shown.
        if (!win) win = std::make_unique<MarginWindow>(margins, &main);
        win->show();
        win->activateWindow();
        // Focus needs an active window. A failed ASSERT leaves this helper only, so the calling
        // test still runs on after it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }

    // Selecting everything makes the first key replace the old number. No Enter is sent, so the
    // text stays in the box without being passed to the scroll bar.
    void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    void click(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(MarginTest, WindowHasItsDesignedControlsAndPlace) {
    open();
    EXPECT_EQ(win->windowTitle(), u"Printer Setting");
    EXPECT_EQ(win->size(), QSize(174, 165));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(win->minimumSize(), win->maximumSize());
    EXPECT_FALSE(win->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(win->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(win->isModal());
    // The place is relative to the parent, so it holds wherever the window system really puts
    // main.
    EXPECT_EQ(win->pos(), main.pos() + QPoint(33, 67));
    const char* names[] = {"leftbar", "topbar",  "Label2",  "lablmargin", "lmargin",  "labtmargin", "tmargin",
                           "Label1",  "pready0", "pready1", "mokcomm0",   "mokcomm1", "mcancelcomm"};
    // EXPECT instead of ASSERT, so that one run reports all missing names.
    for (const char* n : names) EXPECT_NE(win->findChild<QWidget*>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_EQ(win->leftbar->maximum(), 150);
    EXPECT_EQ(win->topbar->maximum(), 100);
    EXPECT_EQ(win->leftbar->pageStep(), 10);
    EXPECT_EQ(win->leftbar->orientation(), Qt::Horizontal);
    EXPECT_EQ(win->topbar->orientation(), Qt::Vertical);
    EXPECT_EQ(win->mokcomm[1]->text(), u"印字位置");
    EXPECT_EQ(win->mcancelcomm->text(), u"ｷｬﾝｾﾙ");
}

// Opening reads the text; "了解" at once stores what the window shows.
TEST_F(MarginTest, OpeningReadsTheMarginsAndAcceptStoresThemBack) {
    struct Case {
        QString stored;
        QString left, top;  // the text boxes
        bool off;
        QString accepted;
    };
    // Stored numbers are rounded half to even (12.5 gives 12, 13.5 gives 14) and brought into the
    // bars' ranges: 300 becomes 150 on the left, 250 becomes 100 at the top, -5 becomes 0. The
    // switch is read in either case and written back in lower case.
    const Case cases[] = {
        {QString(), u" 0"_s, u" 0"_s, false, u" 0, 0,on,s"_s},
        {u" 10, 5,on,s"_s, u" 10"_s, u" 5"_s, false, u" 10, 5,on,s"_s},
        {u" 300, 5,on,s"_s, u" 150"_s, u" 5"_s, false, u" 150, 5,on,s"_s},
        {u"-5, 250,off,s"_s, u" 0"_s, u" 100"_s, true, u" 0, 100,off,s"_s},
        {u" 12.5, 13.5,OFF,S"_s, u" 12"_s, u" 14"_s, true, u" 12, 14,off,s"_s},
        // No comma: nothing is read, and the first opening starts from 0 and 0.
        {u"40"_s, u" 0"_s, u" 0"_s, false, u" 0, 0,on,s"_s},
        // Only the character after the first "o" decides: "o" then "n" is on.
        {u" 1, 2,of"_s, u" 1"_s, u" 2"_s, true, u" 1, 2,off,s"_s},
        {u" 1, 2,on,f"_s, u" 1"_s, u" 2"_s, false, u" 1, 2,on,s"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        margins = c.stored;
        // A kept window would carry the previous row's margins into a row without a comma: "40"
        // would then show 12 and 14 instead of 0 and 0.
        win.reset();
        open();
        EXPECT_EQ(win->lmargin->text(), c.left);
        EXPECT_EQ(win->tmargin->text(), c.top);
        EXPECT_EQ(win->leftbar->value(), c.left.trimmed().toInt());
        EXPECT_EQ(win->topbar->value(), c.top.trimmed().toInt());
        EXPECT_EQ(win->pready[1]->isChecked(), c.off);
        EXPECT_EQ(win->pready[0]->isChecked(), !c.off);
        click(win->mokcomm[0]);
        EXPECT_FALSE(win->isVisible());
        EXPECT_EQ(margins, c.accepted);
    }
}

// A typed margin is stored as typed when "了解" follows at once: not clamped, the bar left alone.
TEST_F(MarginTest, TypedMarginIsRoundedHalfToEvenButNotClamped) {
    struct Case {
        QString typed;
        QString accepted;
    };
    // "-2.5" goes to the even -2 and, being negative, is stored without the leading blank. "12.51"
    // lies above the half and gives 13. Of " 7mm" the leading number counts, and "abc" has none,
    // so it gives 0.
    const Case cases[] = {
        {u"300"_s, u" 300, 0,on,s"_s},  {u"12.5"_s, u" 12, 0,on,s"_s}, {u"13.5"_s, u" 14, 0,on,s"_s},
        {u"12.51"_s, u" 13, 0,on,s"_s}, {u"abc"_s, u" 0, 0,on,s"_s},   {u"-5"_s, u"-5, 0,on,s"_s},
        {u"-2.5"_s, u"-2, 0,on,s"_s},   {u" 7mm"_s, u" 7, 0,on,s"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // With an empty text and a new window the top margin is 0 in every row, which is why each
        // expected text ends alike.
        margins.clear();
        win.reset();
        open();
        type(win->lmargin, c.typed);
        // Typing alone must not move the bar, or the 300 would already be cut to 150 before the
        // click.
        EXPECT_EQ(win->leftbar->value(), 0);
        click(win->mokcomm[0]);
        EXPECT_EQ(margins, c.accepted);
    }
    // The same path for the top margin.
    margins = u" 3, 4,on,s"_s;
    win.reset();
    open();
    // 120.5 goes to the even 120, which is stored although the top bar ends at 100. The left 3
    // comes through from the stored text.
    type(win->tmargin, u"120.5"_s);
    click(win->mokcomm[0]);
    EXPECT_EQ(margins, u" 3, 120,on,s"_s);
}

TEST_F(MarginTest, ScrollBarsWriteTheBoxes) {
    open();
    // From 0, a page step of 10 and a single step of 1 make the 11 expected below.
    win->leftbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    win->leftbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    win->topbar->setValue(100);
    EXPECT_EQ(win->lmargin->text(), u" 11");
    EXPECT_EQ(win->tmargin->text(), u" 100");
    click(win->pready[1]);
    click(win->mokcomm[0]);
    EXPECT_EQ(margins, u" 11, 100,off,s");
}

TEST_F(MarginTest, EnterInABoxClampsThroughItsScrollBar) {
    margins = u" 300, 50,on,s"_s;  // the left bar opens at its end
    open();
    // At the first pass the bar already stands at 150, so clamping 400 to 150 does not change its
    // value and Qt emits no valueChanged. The box must be rewritten all the same. The second pass
    // takes -20 to 0, which does move the bar.
    for (const QString& typed : {u"400"_s, u"-20"_s}) {
        SCOPED_TRACE(typed.toStdString());
        type(win->lmargin, typed);
        QTest::keyClick(win->lmargin, Qt::Key_Return);
        EXPECT_TRUE(win->isVisible()) << "Enter must not accept the window";
        EXPECT_TRUE(win->leftbar->hasFocus());
        EXPECT_EQ(win->leftbar->value(), typed == u"400" ? 150 : 0);
        EXPECT_EQ(win->lmargin->text(), typed == u"400" ? u" 150" : u" 0");
    }
    type(win->tmargin, u"250"_s);
    // Key_Enter is the keypad key, a different code from the Key_Return used above; both must
    // work.
    QTest::keyClick(win->tmargin, Qt::Key_Enter);
    EXPECT_TRUE(win->topbar->hasFocus());
    EXPECT_EQ(win->topbar->value(), 100);
    EXPECT_EQ(win->tmargin->text(), u" 100");
    click(win->mokcomm[0]);
    EXPECT_EQ(margins, u" 0, 100,on,s");
}

TEST_F(MarginTest, CancelLeavesTheTextAndTheNextOpeningRereadsIt) {
    margins = u" 10, 5,on,s"_s;
    open();
    // A bar, a typed text and the switch are all changed, so that cancelling has to discard each
    // kind of input.
    win->leftbar->setValue(80);
    type(win->tmargin, u"33"_s);
    click(win->pready[1]);
    click(win->mcancelcomm);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(margins, u" 10, 5,on,s");

    // This is the same window object, so the old values must come from reading the text again, not
    // from a new construction.
    open();
    EXPECT_EQ(win->lmargin->text(), u" 10");
    EXPECT_EQ(win->tmargin->text(), u" 5");
    EXPECT_EQ(win->leftbar->value(), 10);
    EXPECT_TRUE(win->pready[0]->isChecked());
}

TEST_F(MarginTest, WithoutACommaTheMarginsOfTheLastOpeningAreKept) {
    open();
    win->leftbar->setValue(20);
    win->topbar->setValue(30);
    // margins is still empty here. Cancelling stores nothing, yet the bars keep 20 and 30, and
    // with no comma to read, the next opening has nothing to replace them with.
    click(win->mcancelcomm);
    open();
    EXPECT_EQ(win->lmargin->text(), u" 20");
    EXPECT_EQ(win->topbar->value(), 30);
    click(win->mokcomm[0]);
    EXPECT_EQ(margins, u" 20, 30,on,s");
}

TEST_F(MarginTest, PrintPositionButtonOpensThePreviewAndStaysOpen) {
    int shown = 0;
    open();
    // The callback checks visibility while the preview is being requested; the check after the
    // click covers the time after it returns.
    win->onPreview = [&] {
        ++shown;
        EXPECT_TRUE(win->isVisible());
    };
    click(win->mokcomm[1]);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(win->isVisible());
    // Unlike the accept button, this one leaves the margins text unwritten.
    EXPECT_TRUE(margins.isEmpty());
}

}  // namespace

namespace {

TEST_F(MarginTest, PostalBoxesCheckBoxShowsTheOptionAndOnlyAcceptStoresIt) {
    bool postal = false;
    // Created here because open() would make a window without the option; it finds win set and
    // just shows it.
    win = std::make_unique<MarginWindow>(margins, &main);
    win->setPostalBoxes(&postal);
    open();
    ASSERT_TRUE(win->postalcheck->isVisible());
    EXPECT_EQ(win->postalcheck->text(), u"郵便番号を枠に印刷");
    EXPECT_FALSE(win->postalcheck->isChecked());
    click(win->postalcheck);
    click(win->mcancelcomm);
    // The tick lives in the check box until accept copies it to the bool. Showing the window again
    // sets the box from the bool.
    EXPECT_FALSE(postal);
    open();
    EXPECT_FALSE(win->postalcheck->isChecked()) << "a cancelled tick is not kept";
    click(win->postalcheck);
    click(win->mokcomm[0]);
    EXPECT_TRUE(postal);
    EXPECT_EQ(margins, u" 0, 0,on,s");
    open();
    EXPECT_TRUE(win->postalcheck->isChecked());
}

TEST_F(MarginTest, AutoLayoutCheckBoxesShowTheOptionsAndOnlyAcceptStoresThem) {
    bool layout = false, sama = true;
    win = std::make_unique<MarginWindow>(margins, &main);
    // Taken before setAutoLayout(), because the window grows to make room for the two extra boxes.
    const QSize designed = win->size();
    win->setAutoLayout(&layout, &sama);
    open();
    ASSERT_TRUE(win->autocheck->isVisible());
    ASSERT_TRUE(win->samacheck->isVisible());
    EXPECT_GT(win->height(), designed.height());
    EXPECT_EQ(win->autocheck->text(), u"宛名を自動レイアウト");
    EXPECT_EQ(win->samacheck->text(), u"敬称「様」を付ける");
    EXPECT_FALSE(win->autocheck->isChecked());
    EXPECT_TRUE(win->samacheck->isChecked());
    // The box shows its stored tick even while it is disabled.
    EXPECT_FALSE(win->samacheck->isEnabled()) << "様 belongs to the automatic layout";
    click(win->autocheck);
    EXPECT_TRUE(win->samacheck->isEnabled());
    click(win->samacheck);
    click(win->mcancelcomm);
    EXPECT_FALSE(layout);
    EXPECT_TRUE(sama);
    open();
    EXPECT_FALSE(win->autocheck->isChecked()) << "a cancelled tick is not kept";
    click(win->autocheck);
    // The order counts: until autocheck is ticked, samacheck is disabled and a click on it would
    // do nothing.
    click(win->samacheck);
    click(win->mokcomm[0]);
    EXPECT_TRUE(layout);
    EXPECT_FALSE(sama);
    EXPECT_EQ(margins, u" 0, 0,on,s");
    open();
    EXPECT_TRUE(win->autocheck->isChecked());
    EXPECT_FALSE(win->samacheck->isChecked());
}

}  // namespace
