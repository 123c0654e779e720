// Ending the program from outside: SIGTERM, SIGINT and SIGHUP (and a second signal during the shut-down, and
// one that comes while a question is open) and the application quitting without its window closed leave the
// order file, the deletion marks and the settings file byte for byte as the exit command leaves them after
// the same reorder, deletion and unsaved typing.
#include "mainwindow/application.h"
#include "platform/core/cp932.h"
#include "records.h"
#include "sidetest.h"
#include "testutil.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

enum class End { ExitCommand, Signal, SignalTwiceDuringShutdown, SignalDuringQuestion, EventLoopEnds };

struct Files {
    QByteArray data, order, settings;
    QStringList ops;  // the writes of the shut-down, in order
};

// One run of the program over a fresh folder: start, move member 5 to the top, delete member 3, type into
// the name box without saving, then end the way given. The settings file's folder is written as "@".
Files runAndEnd(End how, int signo) {
    kbtest::TempDir tmp;
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), sidetest::dataFile(6));
    kbtest::writeBytes(tmp.file(u"ADDR.pnt"_s), kbtest::words({1, 2, 3, 4, 5, 6}));
    kbtest::writeBytes(tmp.file(u"ME.MYD"_s), SenderRecord::placeholder(1).pack());
    kbtest::writeBytes(
        tmp.file(u"SUMIKADO.INI"_s),
        cp932::encode(
            u"[myaddress]\r\n@ME.MYD, 1\r\n\r\n[address]\r\n@ADDR.DAD, 0\r\n"_s.replace(u"@"_s, tmp.path())));

    ScriptedSeams scripted;
    Application app(scripted.seams(), tmp.path(), QString());
    EXPECT_TRUE(app.start(true));
    auto side = attachSideWindows(app.window(), app.book());
    app.watchOutsideEnds();
    MainWindow& w = app.window();
    QtListBox& list = w.mainlist();

    const QByteArray moved = list.text(4);
    list.remove(4);
    list.insert(0, moved, 5);
    list.setAllSelected(false);
    list.setCurrentIndex(3);  // member 3
    list.setSelected(3, true);
    readselection(app.book(), list);
    scripted.msg.answers = {mb::Yes};
    QTest::keyClick(w.list1, Qt::Key_Delete);
    EXPECT_EQ(app.book().deletedlist->count(), 1);
    w.namaeEdit->setPlainText(u"未保存の名前"_s);

    kbtest::FileOpLog log;
    switch (how) {
        case End::ExitCommand:
            w.fileexit->trigger();
            break;
        case End::Signal:
            ::raise(signo);
            break;
        case End::SignalTwiceDuringShutdown:
            app.beforeShutdown = [signo] { ::raise(signo); };
            ::raise(signo);
            break;
        case End::SignalDuringQuestion: {
            // A modal window of some command is open when the signal comes.
            QDialog question(&w);
            QTimer::singleShot(0, &question, [signo] { ::raise(signo); });
            question.exec();
            break;
        }
        case End::EventLoopEnds:
            // What the desktop session's end does to a program that did not save when asked: the
            // application quits without its window being closed.
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
            QCoreApplication::exec();
            w.hide();
            break;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
    QTest::qWait(50);  // a second request, if any, is handled here and must change nothing
    side.reset();

    Files out{kbtest::readBytes(tmp.file(u"ADDR.DAD"_s)), kbtest::readBytes(tmp.file(u"ADDR.pnt"_s)),
              kbtest::readBytes(tmp.file(u"SUMIKADO.INI"_s)), log.ops};
    out.settings.replace(cp932::encode(tmp.path()), "@");
    return out;
}

TEST(OutsideEnd, SignalsEndTheProgramExactlyAsTheExitCommand) {
    const Files exit = runAndEnd(End::ExitCommand, 0);
    // The exit command's own result, so that the comparisons below compare something.
    EXPECT_EQ(kbtest::wordsOf(exit.order), (std::vector<int>{5, 1, 2, 4, 6}));
    EXPECT_EQ(kbtest::wordsOf(exit.data.mid(2 * kRecordLength, 2)), std::vector<int>{-1});
    EXPECT_FALSE(exit.data.contains(sj(u"未保存"_s)));
    EXPECT_TRUE(exit.settings.contains("[address]\r\n@ADDR.DAD, 3\r\n")) << exit.settings.toStdString();
    // The deletion mark is on the device before the order file that no longer lists the member replaces
    // the old one, and the settings file (which names the list position) comes last: a run killed at any
    // moment leaves each file as before or as after, and no deleted member comes back.
    EXPECT_EQ(exit.ops, (QStringList{u"write ADDR.DAD"_s, u"sync ADDR.DAD"_s, u"replace ADDR.pnt"_s,
                                     u"replace SUMIKADO.INI"_s}));

    const struct {
        End how;
        int signo;
        const char* what;
    } cases[] = {
        {End::Signal, SIGTERM, "SIGTERM"},
        {End::Signal, SIGINT, "SIGINT"},
        {End::Signal, SIGHUP, "SIGHUP"},
        {End::SignalTwiceDuringShutdown, SIGTERM, "a second SIGTERM during the shut-down"},
        {End::SignalDuringQuestion, SIGTERM, "SIGTERM while a question is open"},
        {End::EventLoopEnds, 0, "the application quitting without the window closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Files got = runAndEnd(c.how, c.signo);
        EXPECT_EQ(got.data, exit.data);
        EXPECT_EQ(got.order, exit.order);
        EXPECT_EQ(got.settings, exit.settings);
        EXPECT_EQ(got.ops, exit.ops);
    }
}

}  // namespace
