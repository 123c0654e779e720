// The display scale: its key in the settings file, the scale factor set from it before the program's
// application object exists, and the menu that chooses it.
#include "mainwindow/displayscale.h"
#include "mainwindow/settings.h"
#include "platform/core/seams.h"
#include "testutil.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;

namespace {

// Settings() as the second argument has no scale of its own, so a scale in the result can only
// come from the bytes read.
TEST(DisplayScale, TheKeyIsReadInRangeAndWrittenOnlyOnceChosen) {
    const QByteArray base = "[option]\r\n1=\r\n2=\r\n3=\r\n4=off\r\n";
    EXPECT_EQ(inifileread(base + "\r\n[display]\r\nscale=150\r\n", Settings()).displayScale, 150);
    // The section name may differ in case, blanks around the number are dropped, and the section
    // may come before [option].
    EXPECT_EQ(inifileread("[Display]\r\nscale= 200 \r\n[option]\r\n4=on\r\n", Settings()).displayScale, 200);
    // The other sections are read as before, whatever follows.
    EXPECT_TRUE(inifileread("[display]\r\nscale=125\r\n[option]\r\n4=on\r\n", Settings()).ivchk);
    // 99 and 201 lie just outside the accepted range. A fraction, an empty value and an unknown
    // key likewise leave the scale unset rather than falling back to a number.
    for (const QByteArray& bad : {QByteArray("scale=99"), QByteArray("scale=201"), QByteArray("scale=1.5"),
                                  QByteArray("scale="), QByteArray("zoom=150")})
        EXPECT_FALSE(inifileread("[display]\r\n" + bad + "\r\n", Settings()).displayScale) << bad.constData();

    Settings s = inifileread(base, Settings());
    EXPECT_FALSE(inifilewrite(s, false).contains("[display]")) << "never chosen: the file keeps its bytes";
    s.displayScale = 175;
    // Pins the layout too: [display] comes last, one blank line after the options, with CRLF line
    // ends.
    EXPECT_TRUE(inifilewrite(s, false).endsWith("4=off\r\n\r\n[display]\r\nscale=175\r\n"));
    EXPECT_EQ(inifileread(inifilewrite(s, false), Settings()).displayScale, 175);
}

// The environment belongs to the whole process, so the variable is cleared before each test, in
// case the shell had set it, and after it, so that no later test inherits a factor. The ini member
// is only a path; each test writes the file itself.
struct ScaleFactor : ::testing::Test {
    kbtest::TempDir dir;
    QString ini = dir.file(u"SUMIKADO.INI"_s);
    void SetUp() override { qunsetenv("QT_SCALE_FACTOR"); }
    void TearDown() override { qunsetenv("QT_SCALE_FACTOR"); }
};

TEST_F(ScaleFactor, IsSetFromTheSettingsFileBeforeTheStart) {
    kbtest::writeBytes(ini, "[option]\r\n4=off\r\n\r\n[display]\r\nscale=150\r\n");
    // 150 percent becomes 150 / 100 = 1.5, both as the result and as the variable's text. Qt reads
    // the variable when the application object is created, so a later call would not change the
    // running program.
    EXPECT_DOUBLE_EQ(applyDisplayScale(ini), 1.5);
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), "1.5");
}

TEST_F(ScaleFactor, TheUsersOwnFactorWinsAndWithoutAScaleNothingIsSet) {
    kbtest::writeBytes(ini, "[display]\r\nscale=200\r\n");
    qputenv("QT_SCALE_FACTOR", "1.25");
    // 0 says that nothing was set: the file asks for 200, but the factor already in the
    // environment stays.
    EXPECT_EQ(applyDisplayScale(ini), 0);
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), "1.25");
    qunsetenv("QT_SCALE_FACTOR");

    // A stored 100 ends like no scale at all: the result is 0, not 1.0, and the variable stays
    // unset.
    for (const QByteArray& bytes :
         {QByteArray("[option]\r\n4=off\r\n"), QByteArray("[display]\r\nscale=100\r\n")}) {
        kbtest::writeBytes(ini, bytes);
        EXPECT_EQ(applyDisplayScale(ini), 0);
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    }
    EXPECT_EQ(applyDisplayScale(dir.file(u"MISSING.INI"_s)), 0);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    // Looking for the scale must not create the settings file.
    EXPECT_FALSE(QFile::exists(dir.file(u"MISSING.INI"_s)));
}

TEST(DisplayScale, TheMenuKeepsTheChoiceAndSaysItAppliesAtTheNextStart) {
    QMenu help;
    QAction* version = help.addAction(u"Version 情報(&A)"_s);
    Settings settings;
    ScriptedMessageBox msg;
    QMenu* sub = addDisplayScaleMenu(&help, version, settings, &msg);
    EXPECT_EQ(sub->title(), u"表示倍率(&Z)");
    // The submenu goes in before the action passed as second argument, so it takes index 0 and the
    // version entry moves to 1.
    EXPECT_EQ(help.actions().indexOf(sub->menuAction()), 0);
    QStringList captions, checked;
    for (QAction* a : sub->actions()) {
        captions << a->text();
        if (a->isChecked()) checked << a->text();
    }
    EXPECT_EQ(captions, (QStringList{u"100 %"_s, u"125 %"_s, u"150 %"_s, u"175 %"_s, u"200 %"_s}));
    // With no scale chosen yet, 100 % is ticked although the setting itself is still empty.
    EXPECT_EQ(checked, QStringList{u"100 %"_s});

    // Index 4 is 200 %, the last of the five captions. Triggering it changes the setting at once
    // and moves the tick.
    sub->actions().at(4)->trigger();
    EXPECT_EQ(settings.displayScale, 200);
    EXPECT_TRUE(sub->actions().at(4)->isChecked());
    EXPECT_FALSE(sub->actions().at(0)->isChecked());
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_EQ(msg.shown[0].text, u"表示倍率を 200 % にしました．\r\n次の起動から変わります．");
    EXPECT_EQ(msg.shown[0].style, mb::Information);

    // Choosing 100 % again is a choice too: it is written, and it says so.
    sub->actions().at(0)->trigger();
    EXPECT_EQ(settings.displayScale, 100);
    EXPECT_EQ(msg.shown.size(), 2u);
    Settings chosen;
    chosen.displayScale = 150;
    QMenu again;
    // The menu can be built without an action to stand before and without a message box; nothing
    // is triggered here, so no message is due. Index 2 is 150 %, the stored choice.
    QMenu* sub2 = addDisplayScaleMenu(&again, nullptr, chosen, nullptr);
    EXPECT_TRUE(sub2->actions().at(2)->isChecked());
}

}  // namespace
