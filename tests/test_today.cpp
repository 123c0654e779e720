// The "Today" viewer, the help window and the about box over the real main window: the directory
// question, the not-found message, the window's panels filled from small tables in a temporary folder,
// the era of a clicked entry, the help sections and the about box's lines.
#include "mainwindow/mainwindow.h"
#include "platform/core/cp932.h"
#include "platform/core/paths.h"
#include "platform/core/textlines.h"
#include "platform/qt/twips.h"
#include "side/infowindows.h"
#include "testutil.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;

namespace {

// The holidays and solar terms of February 2026, as the month's box shows them after the table's events.
const QString kFebruary2026 =
    u"  4日(水) 立春（二十四節気）\n  11日(水) 建国記念の日\n  19日(木) 雨水（二十四節気）\n"
    u"  23日(月) 天皇誕生日\n"_s;

struct InfoTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    AddressBook ab;
    std::unique_ptr<MainWindow> win;
    QString todayDir;
    std::unique_ptr<InfoWindows> info;

    void SetUp() override {
        scripted.clock.date = QDate(2026, 2, 3);
        ab.seams = scripted.seams();
        ab.curdir = tmp.path();
        win = std::make_unique<MainWindow>(ab);
        win->initrireki(scripted.clock.date);
        info = std::make_unique<InfoWindows>(*win, ab, todayDir, tmp.path());
        win->move(100, 80);
        win->show();
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }
    void TearDown() override {
        info.reset();
        win.reset();
    }

    // A CP932 text file with CR LF line ends.
    void put(const QString& name, const QString& lines) const {
        QDir().mkpath(paths::directoryPart(tmp.file(name)));
        kbtest::writeBytes(tmp.file(name), kbtest::sjLines(lines));
    }
    void putTables() const {
        put(u"TODAYTBL/HIST02.TBL"_s,
            u"1868/02/02 e 前の日\n"
            "1945/02/03 e 四桁の年の出来事\n"
            "BC660/02/03 e 紀元前の出来事\n"
            "1867/02/03 b 1902 正岡子規\n"
            "1901/02/04 e 次の日\n"_s);
        put(u"TODAYTBL/EVENT02.TBL"_s, u"3日 節分\n14日 バレンタインデー\n"_s);
        put(u"TODAYTBL/flower.tbl"_s, u"02/03 柊：先見の明\n"_s);
        // The era table the program ships stands in the program's directory.
        put(u"gengo.tbl"_s, u"大化 645\n昭和 1926\n平成 1989\n"_s);
    }
    TodayWindow* today() const { return info->today().window(); }
    // What Qt delivers to a season picture when something is dragged there and dropped.
    bool dropOnStamp(Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        QLabel* stamp = win->stamp[4];
        stamp->show();
        QMimeData mime;
        mime.setText(u"何でも"_s);
        const QPoint pos(5, 5);
        QDragEnterEvent enter(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(stamp, &enter);
        QDropEvent drop(QPointF(pos), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(stamp, &drop);
        QCoreApplication::processEvents();
        EXPECT_EQ(enter.isAccepted(), drop.isAccepted());
        if (drop.isAccepted()) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
        return drop.isAccepted();
    }
};

TEST_F(InfoTest, TheDirectoryIsAskedOnceAndStoredWithItsSeparator) {
    putTables();
    scripted.input.answers = {u"TODAYTBL"_s};
    EXPECT_TRUE(dropOnStamp());
    ASSERT_EQ(scripted.input.prompts.size(), 1);
    EXPECT_EQ(scripted.input.prompts[0], TodayViewer::prompt());
    EXPECT_EQ(TodayViewer::prompt(),
              u"「Today」データを表示します．\r\n「Today」はパソコン通信で配布されているアプリです． \r\n"
              "TODAY Formatのデータをお持ちでしたら，それが存在する\r\nディレクトリー名を入力してください"_s);
    EXPECT_EQ(todayDir, u"TODAYTBL/"_s);
    ASSERT_TRUE(today());
    EXPECT_TRUE(today()->isVisible());
    today()->exittoday->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(today());

    dropOnStamp();
    EXPECT_EQ(scripted.input.prompts.size(), 1);  // not asked again
    EXPECT_TRUE(today());
    EXPECT_TRUE(scripted.msg.shown.empty());
}

TEST_F(InfoTest, AnotherProgramsDragThatOnlyMovesIsRefused) {
    // Taking it would tell that program to delete what it dragged.
    EXPECT_FALSE(dropOnStamp(Qt::MoveAction));
    EXPECT_TRUE(scripted.input.prompts.isEmpty());
}

TEST_F(InfoTest, AnEmptyOrCancelledAnswerOpensNothing) {
    for (const std::optional<QString>& answer : {std::optional<QString>(u""_s), std::optional<QString>()}) {
        scripted.input.answers = {answer};
        info->today().start();
        EXPECT_FALSE(today());
        EXPECT_TRUE(todayDir.isEmpty());
        EXPECT_TRUE(win->list1->hasFocus());
    }
}

TEST_F(InfoTest, AStoredDirectoryWithoutTheMonthsTableIsReportedAndOfferedAgain) {
    todayDir = u"/nowhere/today/"_s;
    info->today().start();
    EXPECT_TRUE(scripted.input.prompts.isEmpty());
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"/nowhere/today/HIST02.TBL\r\nは見つかりません"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[0].title, u"File Open Error"_s);
    EXPECT_EQ(scripted.journal.events.first(), u"beep"_s);
    EXPECT_FALSE(today());
    EXPECT_EQ(todayDir, u"/nowhere/today/"_s);

    // The next drop asks again with the stored directory as the suggestion.
    putTables();
    scripted.input.answers = {tmp.file(u"TODAYTBL"_s)};
    info->today().start();
    ASSERT_EQ(scripted.input.prompts.size(), 1);
    EXPECT_EQ(todayDir, tmp.file(u"TODAYTBL/"_s));
    EXPECT_TRUE(today());
}

TEST_F(InfoTest, TheWindowShowsTheDayFromTheTablesAndConvertsTheClickedYear) {
    putTables();
    todayDir = u"TODAYTBL/"_s;
    info->today().start();
    TodayWindow* w = today();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u"Today"_s);
    EXPECT_EQ(w->pos(), win->pos() + QPoint(px(2000), px(500)));
    EXPECT_EQ(w->size(), QSize(px(TodayWindow::kWidth), px(TodayWindow::kHeight)));
    EXPECT_EQ(w->title->text(), u"今日の史実 (02-03-2026)"_s);
    ASSERT_EQ(w->histlist->count(), 2);
    EXPECT_EQ(w->histlist->item(0)->text(), u"1945年: 四桁の年の出来事"_s);
    EXPECT_EQ(w->histlist->item(1)->text(), u"-660年: 紀元前の出来事"_s);
    ASSERT_EQ(w->birthlist->count(), 1);
    EXPECT_EQ(w->birthlist->item(0)->text(), u"1867年: 正岡子規(没年：1902)"_s);
    // The table's events, then the month's holidays and solar terms.
    EXPECT_EQ(w->eventbox->toPlainText(), u"  3日 節分\n  14日 バレンタインデー\n"_s + kFebruary2026);
    EXPECT_EQ(w->flower->text(), u"柊：先見の明"_s);
    EXPECT_TRUE(w->eraready());
    EXPECT_TRUE(scripted.msg.shown.empty());

    const struct {
        QListWidget* list;
        int row;
        QString era;
    } clicks[] = {
        {w->histlist, 0, u"昭和  20年"_s},
        {w->histlist, 1, u"大化以前 1305年"_s},
        {w->birthlist, 0, u"大化  1223年"_s},
    };
    for (const auto& c : clicks) {
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {},
                          c.list->visualItemRect(c.list->item(c.row)).center());
        EXPECT_EQ(w->showbox->toPlainText(), c.list->item(c.row)->text());
        EXPECT_EQ(w->gengo->text(), c.era);
    }
    // A year typed into the box converts on a double-click on the era label.
    w->showbox->setPlainText(u"1990"_s);
    QTest::mouseDClick(w->gengo, Qt::LeftButton);
    EXPECT_EQ(w->gengo->text(), u"平成  2年"_s);
    EXPECT_EQ(scripted.beeper.count, 0);
}

TEST_F(InfoTest, AHistoryLineWithoutABlankIsReportedAndTheOtherPanelsStillFill) {
    putTables();
    put(u"TODAYTBL/HIST02.TBL"_s, u"1945/02/03 e 読めた行\n空白の無い行\n1950/02/03 e 読まれない行\n"_s);
    put(u"TODAYTBL/gengo.tbl"_s, u"昭和 1926\n"_s);
    todayDir = u"TODAYTBL/"_s;
    info->today().start();
    TodayWindow* w = today();
    ASSERT_TRUE(w);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"HIST02.TBL は\r\n「Today」のフォーマットで書かれていますか？"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
    EXPECT_EQ(scripted.msg.shown[0].title, u"File Read Error"_s);
    ASSERT_EQ(scripted.journal.events.size(), 2);
    EXPECT_EQ(scripted.journal.events[0], u"beep"_s);  // before the message
    ASSERT_EQ(w->histlist->count(), 1);
    EXPECT_EQ(w->histlist->item(0)->text(), u"1945年: 読めた行"_s);
    EXPECT_FALSE(w->eventbox->toPlainText().isEmpty());
    EXPECT_EQ(w->flower->text(), u"柊：先見の明"_s);
    // The directory's own era table comes before the shipped one.
    w->showbox->setPlainText(u"1945"_s);
    w->convertEra();
    EXPECT_EQ(w->gengo->text(), u"昭和  20年"_s);
}

TEST_F(InfoTest, MissingTablesLeaveTheirPanelsAsDesignedWithoutAMessage) {
    put(u"TODAYTBL/HIST02.TBL"_s, u"1945/02/03 e 出来事\n"_s);
    todayDir = u"TODAYTBL/"_s;
    info->today().start();
    TodayWindow* w = today();
    ASSERT_TRUE(w);
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_EQ(w->flower->text(), QString());
    EXPECT_EQ(w->eventbox->toPlainText(), kFebruary2026);
    EXPECT_EQ(w->gengo->text(), u"元号"_s);
    // Without an era table a click shows the entry and beeps.
    EXPECT_FALSE(w->eraready());
    QTest::mouseClick(w->histlist->viewport(), Qt::LeftButton, {},
                      w->histlist->visualItemRect(w->histlist->item(0)).center());
    EXPECT_EQ(w->showbox->toPlainText(), u"1945年: 出来事"_s);
    EXPECT_EQ(w->gengo->text(), u"元号"_s);
    EXPECT_EQ(scripted.beeper.count, 1);
}

TEST_F(InfoTest, TheFileMenuOpensTheViewerWithoutTablesOnTheCalendarAlone) {
    const QList<QAction*> actions = win->fileMenu->actions();
    const qsizetype at = actions.indexOf(info->todaymenu);
    ASSERT_GT(at, actions.indexOf(win->fileconv));
    EXPECT_EQ(info->todaymenu->text(), u"今日(&T)..."_s);
    // Among the windows opened after the conversion command, before the printing commands.
    ASSERT_LT(at + 1, actions.size());
    EXPECT_TRUE(actions[at + 1]->isSeparator());
    for (qsizetype i = actions.indexOf(win->fileconv); i < at; ++i) EXPECT_FALSE(actions[i]->isSeparator());

    put(u"gengo.tbl"_s, u"大化 645\n平成 1989\n令和 2019\n"_s);
    const struct {
        QDate date;
        QString title;
        QStringList day;
        QString month;
        QString era;
    } days[] = {
        {QDate(2026, 2, 11),
         u"今日の史実 (02-11-2026)"_s,
         {u"2026年: 建国記念の日"_s},
         kFebruary2026,
         u"令和  8年"_s},
        {QDate(2026, 3, 20),
         u"今日の史実 (03-20-2026)"_s,
         {u"2026年: 春分の日"_s, u"2026年: 春分（二十四節気，23時46分）"_s},
         u"  5日(木) 啓蟄（二十四節気）\n  20日(金) 春分の日\n  20日(金) 春分（二十四節気）\n"_s,
         u"令和  8年"_s},
        {QDate(2027, 1, 1),
         u"今日の史実 (01-01-2027)"_s,
         {u"2027年: 元日"_s},
         u"  1日(金) 元日\n  5日(火) 小寒（二十四節気）\n  11日(月) 成人の日\n  20日(水) 大寒（二十四節気）\n"_s,
         u"令和  9年"_s},
    };
    for (const auto& d : days) {
        scripted.clock.date = d.date;
        info->todaymenu->trigger();
        TodayWindow* w = today();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(scripted.input.prompts.isEmpty()) << "nothing is asked";
        EXPECT_TRUE(scripted.msg.shown.empty());
        EXPECT_TRUE(todayDir.isEmpty());
        EXPECT_EQ(w->title->text(), d.title);
        QStringList listed;
        for (int i = 0; i < w->histlist->count(); ++i) listed << w->histlist->item(i)->text();
        EXPECT_EQ(listed, d.day);
        EXPECT_EQ(w->birthlist->count(), 0);
        EXPECT_EQ(w->eventbox->toPlainText(), d.month);
        EXPECT_EQ(w->flower->text(), QString());
        // A clicked line gives the era of its year from the shipped table; a typed year too.
        QTest::mouseClick(w->histlist->viewport(), Qt::LeftButton, {},
                          w->histlist->visualItemRect(w->histlist->item(0)).center());
        EXPECT_EQ(w->gengo->text(), d.era);
        w->showbox->setPlainText(u"1990"_s);
        QTest::mouseDClick(w->gengo, Qt::LeftButton);
        EXPECT_EQ(w->gengo->text(), u"平成  2年"_s);
        // The menu again brings the same window to the front.
        info->todaymenu->trigger();
        EXPECT_EQ(today(), w);
        w->exittoday->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(today());
    }
    EXPECT_EQ(scripted.beeper.count, 0);
}

TEST_F(InfoTest, TheMenuReadsTheStoredTablesAndPutsTheirLinesFirst) {
    putTables();
    todayDir = u"TODAYTBL/"_s;
    scripted.clock.date = QDate(2026, 2, 4);
    info->todaymenu->trigger();
    TodayWindow* w = today();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->histlist->count(), 2);
    EXPECT_EQ(w->histlist->item(0)->text(), u"1901年: 次の日"_s);
    EXPECT_EQ(w->histlist->item(1)->text(), u"2026年: 立春（二十四節気，5時2分）"_s);
    EXPECT_EQ(w->eventbox->toPlainText(), u"  3日 節分\n  14日 バレンタインデー\n"_s + kFebruary2026);
    EXPECT_TRUE(scripted.msg.shown.empty());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A stored directory without this month's table: the calendar alone, nothing said, the directory
    // kept for the drop to offer again.
    todayDir = u"/nowhere/today/"_s;
    info->todaymenu->trigger();
    w = today();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->histlist->count(), 1);
    EXPECT_EQ(w->eventbox->toPlainText(), kFebruary2026);
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_TRUE(scripted.input.prompts.isEmpty());
    EXPECT_EQ(todayDir, u"/nowhere/today/"_s);
}

const QString kManual = u"[Profile]\n住所録です。\n[Commands]\n保存ボタン\n  字下げ\n[Menu]\n[Keys]\n"_s;

TEST_F(InfoTest, TheHelpMenuShowsASectionInTheHelpWindow) {
    put(u"kdmanual.txt"_s, kManual);
    for (QAction* a : win->helpcomm) EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(win->helpabout->isEnabled());
    win->helpcomm[1]->trigger();
    HelpWindow* h = info->help().window();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->windowTitle(), u"KDB Help"_s);
    EXPECT_EQ(h->pos(), win->pos() + QPoint(px(4000), px(500)));
    EXPECT_EQ(h->text1->toPlainText(), u"保存ボタン\n  字下げ\n"_s);
    h->resize(500, 420);
    EXPECT_EQ(h->text1->geometry(), h->rect());

    // Another section replaces the text; an empty one shows an empty text; a missing one is said to be
    // missing and leaves the text as it was.
    win->helpcomm[0]->trigger();
    EXPECT_EQ(h->text1->toPlainText(), u"住所録です。\n"_s);
    win->helpcomm[2]->trigger();
    EXPECT_EQ(h->text1->toPlainText(), QString());
    EXPECT_TRUE(scripted.msg.shown.empty());
    h->text1->setPlainText(u"そのまま"_s);
    win->helpcomm[8]->trigger();
    EXPECT_EQ(h->text1->toPlainText(), u"そのまま"_s);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              tmp.file(u"kdmanual.txt"_s) + u"\r\nに項目 [Install] がありません"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Exclamation);
}

TEST_F(InfoTest, AHelpFileThatCannotBeOpenedIsReported) {
    win->helpcomm[0]->trigger();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, tmp.file(u"kdmanual.txt"_s) + u"\r\nは見つかりません"_s);
    EXPECT_EQ(scripted.msg.shown[0].title, u"File Open Error"_s);
    EXPECT_FALSE(info->help().window());

    // A folder or a FIFO in the file's place is said to be no file; the FIFO is not waited on.
    QDir().mkpath(tmp.file(u"kdmanual.txt"_s));
    win->helpcomm[0]->trigger();
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_EQ(scripted.msg.shown[1].text,
              tmp.file(u"kdmanual.txt"_s) + u"\r\nは通常のファイルではありません\r\n（フォルダです）"_s);
    EXPECT_FALSE(info->help().window());
    QDir().rmdir(tmp.file(u"kdmanual.txt"_s));
    kbtest::FifoGuard fifo(tmp.file(u"kdmanual.txt"_s));
    win->helpcomm[0]->trigger();
    EXPECT_FALSE(fifo.fired()) << "the help command waited on the FIFO";
    ASSERT_EQ(scripted.msg.shown.size(), 3u);
    EXPECT_EQ(
        scripted.msg.shown[2].text,
        tmp.file(u"kdmanual.txt"_s) + u"\r\nは通常のファイルではありません\r\n（名前付きパイプです）"_s);
    EXPECT_FALSE(info->help().window());
}

// A help file with a line of 20 MB (before the section asked for, and inside it) shows the section at
// once, the long line cut to its beginning (the character whose first byte is the last one the bound
// keeps becomes a blank), and says so once.
TEST_F(InfoTest, AHelpFileWithAHugeLineShowsItsBeginningAndSaysSoOnce) {
    const QByteArray huge =
        QByteArray(kMaxShownLine - 1, 'x') + kbtest::sj(u"漢"_s) + QByteArray(20 * 1024 * 1024, 'x');
    kbtest::writeBytes(tmp.file(u"kdmanual.txt"_s), "[Menu]\r\n" + huge + "\r\n[Profile]\r\n" +
                                                        kbtest::sj(u"最初の行"_s) + "\r\n" + huge +
                                                        kbtest::sj(u"\r\n最後の行\r\n[Keys]\r\n"_s));
    const kbtest::Deadline deadline(30, "showing a help section with a 20 MB line");
    win->helpcomm[0]->trigger();
    HelpWindow* h = info->help().window();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text1->toPlainText(),
              u"最初の行\n"_s + QString(kMaxShownLine - 1, u'x') + u" \n最後の行\n"_s);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(
        scripted.msg.shown[0].text,
        tmp.file(u"kdmanual.txt"_s) +
            u"\r\nには表示できないほど長い行があります．\r\n長い行は初めの4096バイトだけを表示します．"_s);
    win->helpcomm[2]->trigger();
    EXPECT_EQ(h->text1->toPlainText(), QString(kMaxShownLine - 1, u'x') + u" \n"_s);
    EXPECT_EQ(scripted.msg.shown.size(), 1u) << "told once";
}

// A table line of 20 MB keeps its beginning, the character whose first byte is the last one the bound
// keeps a blank; the window fills at once and says so once.
TEST_F(InfoTest, AHugeTableLineIsCutAndToldOnce) {
    putTables();
    const QByteArray across = kbtest::sj(u"漢"_s) + QByteArray(20 * 1024 * 1024, 'x');
    kbtest::writeBytes(
        tmp.file(u"TODAYTBL/HIST02.TBL"_s),
        "1945/02/03 e " + QByteArray(kMaxShownLine - 14, 'x') + across + "\r\n1946/02/03 e next\r\n");
    kbtest::writeBytes(tmp.file(u"TODAYTBL/EVENT02.TBL"_s),
                       QByteArray(kMaxShownLine - 1, 'y') + across + "\r\n");
    todayDir = u"TODAYTBL/"_s;
    const kbtest::Deadline deadline(30, "the Today window over tables with 20 MB lines");
    info->today().start();
    TodayWindow* w = today();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->histlist->count(), 2);
    EXPECT_EQ(w->histlist->item(0)->text(), u"1945年: "_s + QString(kMaxShownLine - 14, u'x') + u' ');
    EXPECT_EQ(w->histlist->item(1)->text(), u"1946年: next"_s);
    EXPECT_EQ(w->eventbox->toPlainText(),
              u"  "_s + QString(kMaxShownLine - 1, u'y') + u" \n"_s + kFebruary2026);
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              u"「Today」の表に表示できないほど長い行があります．\r\n"
              u"長い行は初めの4096バイトだけを表示します．"_s);
}

// FIFOs among the tables are no tables: the window opens at once with those panels empty, and a FIFO
// for the month's history table is named when the drop asks for it.
TEST_F(InfoTest, TablesThatAreFifosAreSkippedWithoutBlocking) {
    putTables();
    QFile::remove(tmp.file(u"TODAYTBL/EVENT02.TBL"_s));
    put(u"TODAYTBL/HIST12.TBL"_s, u"1945/12/03 e 出来事\n"_s);
    kbtest::FifoGuard events(tmp.file(u"TODAYTBL/EVENT02.TBL"_s));
    kbtest::FifoGuard eras(tmp.file(u"TODAYTBL/gengo.tbl"_s));
    todayDir = u"TODAYTBL/"_s;
    info->today().start();
    TodayWindow* w = today();
    ASSERT_TRUE(w);
    EXPECT_FALSE(events.fired()) << "the window waited on EVENT02.TBL";
    EXPECT_FALSE(eras.fired()) << "the window waited on gengo.tbl";
    EXPECT_EQ(w->histlist->count(), 2);
    EXPECT_EQ(w->eventbox->toPlainText(), kFebruary2026);
    EXPECT_TRUE(w->eraready()) << "the shipped era table stands in";
    EXPECT_TRUE(scripted.msg.shown.empty());
}

TEST_F(InfoTest, AHistoryTableThatIsAFifoIsNamed) {
    QDir().mkpath(tmp.file(u"TODAYTBL"_s));
    kbtest::FifoGuard hist(tmp.file(u"TODAYTBL/HIST02.TBL"_s));
    todayDir = u"TODAYTBL/"_s;
    info->today().start();
    EXPECT_FALSE(hist.fired()) << "the drop waited on HIST02.TBL";
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              tmp.file(u"TODAYTBL/HIST02.TBL"_s) +
                  u"\r\nは通常のファイルではありません\r\n（名前付きパイプです）"_s);
}

TEST_F(InfoTest, TheAboutBox) {
    bool shown = false;
    info->runAbout = [&](AboutBox& box) {
        shown = true;
        box.show();
        EXPECT_EQ(box.windowTitle(), u"About"_s);
        EXPECT_EQ(box.pos(), win->pos() + QPoint(px(1500), px(2000)));
        EXPECT_EQ(box.size(), QSize(px(AboutBox::kWidth), px(AboutBox::kHeight)));
        const QStringList lines = box.lines();
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines.mid(0, 4), QStringList({u"Kaedebox"_s, u"SUMIKADO Ver.2.0"_s,
                                                u"個人用のアドレスブックです"_s, u"略称はＫＤＢです"_s}));
        EXPECT_TRUE(lines[4].contains(u"Qt"_s));
        EXPECT_EQ(lines[6], u"MIT ライセンスで公開されています"_s);
        box.ok->click();
        EXPECT_EQ(box.result(), QDialog::Accepted);
    };
    win->helpabout->trigger();
    EXPECT_TRUE(shown);
}

}  // namespace
