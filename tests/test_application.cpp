// Start-up and shut-down of the whole program against a temporary program directory: the questions and
// messages, the settings file read and written back, the sender file and the first data file.
#include "mainwindow/application.h"
#include "platform/core/cp932.h"
#include "records.h"
#include "testutil.h"

#include <QDir>
#include <QLockFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;
using kbtest::words;

namespace {

QByteArray dataFile(int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i) {
        out += kbtest::recordBytes(0, sj(u"会員%1"_s.arg(i)), QByteArray(), QByteArray());
    }
    return out;
}

struct StartupTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;

    QString ini() const { return tmp.file(u"SUMIKADO.INI"_s); }
    void put(const QString& n, const QByteArray& b) const { kbtest::writeBytes(tmp.file(n), b); }
    QByteArray bytes(const QString& n) const { return kbtest::readBytes(tmp.file(n)); }
    QByteArray iniText(const QString& text) const {
        return cp932::encode(QString(text).replace(u"@"_s, tmp.path()));
    }
    std::unique_ptr<Application> make(const QString& cmdline = {}) {
        return std::make_unique<Application>(scripted.seams(), tmp.path(), cmdline);
    }
};

TEST_F(StartupTest, MissingSettingsFileIsAskedForAndNoEndsTheProgram) {
    scripted.msg.answers = {mb::No};
    auto app = make();
    EXPECT_FALSE(app->start(false));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"イニシャルファイル[SUMIKADO.INI]が\r\nディレクトリー["_s +
                                              tmp.path() +
                                              u"]中に\r\n見つかりません．\r\n新規作成しますか ?"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::YesNo + mb::Question);
    EXPECT_EQ(scripted.msg.shown[0].title, u"Initila File Open Error");
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(StartupTest, FirstStartCreatesTheSettingsAndAsksForTheSenderFile) {
    scripted.msg.answers = {mb::Yes, mb::Ok};
    scripted.files.answers = {FileChoice{tmp.path(), u"home.txt"_s}};
    auto app = make();
    ASSERT_TRUE(app->start(false));
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    // No sender file is named yet: the message says what comes next, not that an empty name is missing.
    EXPECT_EQ(scripted.msg.shown[1].text,
              u"差出人住所データがまだありません．\r\n"
              u"次の「差出人住所データFile名入力」で選ぶか，新しく作って下さい．"_s);
    EXPECT_EQ(scripted.msg.shown[1].title, u"差出人住所データFile Open Error");
    EXPECT_EQ(scripted.msg.shown[1].style, mb::Information);
    ASSERT_EQ(scripted.files.asked.size(), 1u);
    EXPECT_EQ(scripted.files.asked[0].prompt, u"差出人住所データFile名入力");
    EXPECT_EQ(scripted.files.asked[0].pattern, u"*.MYD");
    // The sender file gets its first record.
    EXPECT_EQ(bytes(u"HOME.MYD"_s), SenderRecord::placeholder(1).pack());
    EXPECT_EQ(app->myadfile(), tmp.path() + u"HOME.MYD"_s);

    app->shutdown();
    const QByteArray written = bytes(u"SUMIKADO.INI"_s);
    EXPECT_TRUE(written.startsWith("[position]\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains(cp932::encode(u"[myaddress]\r\n"_s + tmp.path() + u"HOME.MYD, 1\r\n"_s)));
    EXPECT_TRUE(written.contains("[option]\r\n1=\r\n2=\r\n3=\r\n4=off"));
    // A new user's cards are laid out automatically with the codes in their boxes, and a group print
    // checks the postal codes first.
    EXPECT_TRUE(written.endsWith("4=off\r\n5=on\r\nautolayout=on\r\npostalcheck=on\r\n"))
        << written.toStdString();
}

TEST_F(StartupTest, AnExistingSettingsFileWithoutTheLayoutKeyKeepsTheFixedLayout) {
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n[option]\r\n4=on\r\n"_s));
    auto app = make();
    ASSERT_TRUE(app->start(false));
    EXPECT_FALSE(app->settings().autoLayout);
    EXPECT_FALSE(app->settings().postalBoxes);
    EXPECT_TRUE(app->settings().honorific);
    app->shutdown();
    EXPECT_TRUE(bytes(u"SUMIKADO.INI"_s).endsWith("4=on\r\n"));
}

TEST_F(StartupTest, AnInstalledCopyAsksForTheSenderFileInTheDocumentsFolderAndKeepsItThere) {
    scripted.msg.answers = {mb::Yes, mb::Ok};
    const QString docs = tmp.file(u"Documents/Kaedebox/"_s);
    scripted.files.answers = {FileChoice{docs, u"home"_s}};
    auto app = make();
    app->documentsDir = docs;
    ASSERT_TRUE(app->start(false));
    ASSERT_EQ(scripted.files.asked.size(), 1u);
    EXPECT_EQ(scripted.files.asked[0].curdir, docs);
    EXPECT_TRUE(QFileInfo(docs).isDir());
    EXPECT_TRUE(QFile::exists(docs + u"HOME.MYD"_s));
    EXPECT_FALSE(QFile::exists(tmp.file(u"HOME.MYD"_s)));
    // The next file dialogs start beside the sender file, not in the settings folder.
    EXPECT_EQ(app->book().curdir, docs);
}

TEST_F(StartupTest, NoSenderFileChosenEndsTheProgram) {
    put(u"SUMIKADO.INI"_s, "[font]\r\na=IPAGothic, 12\r\n");
    auto app = make();
    EXPECT_FALSE(app->start(false));
    EXPECT_EQ(scripted.beeper.count, 1);
}

TEST_F(StartupTest, SecondInstanceIsRefused) {
    QLockFile other(tmp.file(u"SUMIKADO.LCK"_s));
    ASSERT_TRUE(other.tryLock());
    auto app = make();
    // The lock is held by a live process (this one), as a running program holds it.
    EXPECT_FALSE(app->start(false));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"ＫＤＢは既に起動されています！");
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Critical);
    EXPECT_EQ(scripted.msg.shown[0].title, u"SUMIKADO");
}

// A lock file that is a folder or a FIFO is named, not taken for a running copy, and the start neither
// blocks on it nor goes on.
TEST_F(StartupTest, ALockFileThatIsNoRegularFileIsNamedAndTheStartEnds) {
    const QString lock = tmp.file(u"SUMIKADO.LCK"_s);
    put(u"SUMIKADO.INI"_s, QByteArray());
    ASSERT_TRUE(QDir().mkdir(lock));
    {
        auto app = make();
        EXPECT_FALSE(app->start(false));
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text,
                  lock + u"\r\nは通常のファイルではありません\r\n（フォルダです）"_s);
    }
    ASSERT_TRUE(QDir().rmdir(lock));
    scripted.msg.shown.clear();
    kbtest::FifoGuard fifo(lock);
    auto app = make();
    EXPECT_FALSE(app->start(false));
    EXPECT_FALSE(fifo.fired()) << "the start blocked on the FIFO";
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              lock + u"\r\nは通常のファイルではありません\r\n（名前付きパイプです）"_s);
}

TEST_F(StartupTest, AStaleLockThatNamesNoRunningCopyIsTakenOverAfterAskingOnce) {
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n"_s));
    put(u"SUMIKADO.LCK"_s, "garbage");
    {
        scripted.msg.answers = {mb::No};
        auto app = make();
        EXPECT_FALSE(app->start(false));
        ASSERT_EQ(scripted.msg.shown.size(), 1u) << "No ends the start without another message";
        EXPECT_TRUE(scripted.msg.shown[0].text.startsWith(tmp.file(u"SUMIKADO.LCK"_s) + u"\r\n"_s));
        EXPECT_EQ(scripted.msg.shown[0].style, mb::YesNo + mb::Exclamation);
        EXPECT_EQ(bytes(u"SUMIKADO.LCK"_s), "garbage");
    }
    scripted.msg.shown.clear();
    scripted.msg.answers = {mb::Yes};
    auto app = make();
    EXPECT_TRUE(app->start(false));
    EXPECT_EQ(scripted.msg.shown.size(), 1u);
    // Held now: the next start is the second instance. The first copy's event loop does not run here, so
    // nothing takes the hand-over: the second start waits only a moment for it.
    auto second = make();
    second->handoverTimeoutMs = 50;
    EXPECT_FALSE(second->start(false));
    EXPECT_EQ(scripted.msg.shown.back().text, u"ＫＤＢは既に起動されています！");
}

TEST_F(StartupTest, SettingsFileThatIsAFifoOrADanglingLinkEndsTheStartWithAMessage) {
    kbtest::TempDir outside;
    for (const char* form : {"fifo", "dangling link"}) {
        SCOPED_TRACE(form);
        scripted.msg.shown.clear();
        scripted.msg.answers = {mb::Yes};  // a question to create the file would be answered Yes
        QFile::remove(ini());
        std::unique_ptr<kbtest::FifoGuard> guard;
        if (std::string(form) == "fifo")
            guard = std::make_unique<kbtest::FifoGuard>(ini());
        else
            QFile::link(outside.file(u"ELSEWHERE.INI"_s), ini());
        auto app = make();
        EXPECT_FALSE(app->start(false));
        if (guard) {
            EXPECT_FALSE(guard->fired()) << "the start blocked on the FIFO";
        }
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text,
                  ini() + u"\r\nは通常のファイルではありません\r\n"_s +
                      (guard ? u"（名前付きパイプです）"_s : u"（リンク先がありません）"_s));
        EXPECT_FALSE(QFile::exists(outside.file(u"ELSEWHERE.INI"_s)));
    }
}

TEST_F(StartupTest, SenderFileShorterThanOneEntryIsDamagedAndKept) {
    const QByteArray damaged = sj(u"〒100 東京都"_s).leftJustified(100, ' ');
    put(u"ME.MYD"_s, damaged);
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n"_s));
    auto app = make();
    EXPECT_FALSE(app->start(false)) << "no other sender file chosen";
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_TRUE(scripted.msg.shown[0].text.startsWith(tmp.file(u"ME.MYD"_s) + u"\r\nは壊れています"_s))
        << scripted.msg.shown[0].text.toStdString();
    EXPECT_TRUE(scripted.msg.shown[1].text.startsWith(u"差出人住所データが存在しません:"_s));
    EXPECT_EQ(bytes(u"ME.MYD"_s), damaged);

    // Chosen again in the file dialog, it is still refused, not overwritten.
    scripted.msg.shown.clear();
    scripted.files.answers = {FileChoice{tmp.path(), u"ME"_s}};
    app.reset();  // its lock goes with it
    auto again = make();
    EXPECT_FALSE(again->start(false));
    ASSERT_EQ(scripted.msg.shown.size(), 4u) << "then another one is offered; none is chosen";
    EXPECT_TRUE(scripted.msg.shown[3].text.endsWith(u"別の差出人住所データFileを選びますか？"_s));
    EXPECT_EQ(bytes(u"ME.MYD"_s), damaged);
}

// A sender file that cannot be opened for writing (a read-only folder) offers another after the disk
// error; No ends the start at once, and another file chosen is used.
TEST_F(StartupTest, ASenderFileThatCannotBeOpenedOffersAnotherAndLetsTheUserLeave) {
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n"_s));
    const kbtest::ReadOnly readOnly(tmp.file(u"ME.MYD"_s));
    if (!readOnly.why().isEmpty()) GTEST_SKIP() << readOnly.why().toStdString();
    const QString offer =
        tmp.file(u"ME.MYD"_s) + u"\r\nを使えません．\r\n別の差出人住所データFileを選びますか？"_s;
    {
        scripted.msg.answers = {mb::Ok, mb::Cancel, mb::No};  // retry once, give up, no other file
        auto app = make();
        EXPECT_FALSE(app->start(false));
        ASSERT_EQ(scripted.msg.shown.size(), 3u);
        EXPECT_EQ(scripted.msg.shown[0].text, u"Can't open your file for that type of access."_s);
        EXPECT_EQ(scripted.msg.shown[1].text, u"Can't open your file for that type of access."_s);
        EXPECT_EQ(scripted.msg.shown[2].text, offer);
        EXPECT_EQ(scripted.msg.shown[2].style, mb::YesNo + mb::Question);
    }
    scripted.msg.shown.clear();
    scripted.msg.answers = {mb::Cancel, mb::Yes};
    scripted.files.answers = {FileChoice{tmp.path(), u"other"_s}};
    auto app = make();
    ASSERT_TRUE(app->start(false));
    EXPECT_EQ(app->myadfile(), tmp.file(u"OTHER.MYD"_s));
    EXPECT_EQ(bytes(u"OTHER.MYD"_s), SenderRecord::placeholder(1).pack());
}

TEST_F(StartupTest, SettingsAreAppliedAndTheMostRecentFileOpens) {
    put(u"A.DAD"_s, dataFile(5));
    put(u"B.DAD"_s, dataFile(2));
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s,
        iniText(u"[position]\r\n 300, 450\r\n\r\n[myaddress]\r\n@ME.MYD, 4\r\n\r\n"
                "[address]\r\n@A.DAD, 3\r\n@B.DAD, 0\r\n\r\n"
                "[font]\r\nA=IPAMincho\r\nn=IPAGothic, 14\r\n\r\n[option]\r\n1=\r\n2=\r\n3=\r\n4=on\r\n"_s));
    auto app = make();
    ASSERT_TRUE(app->start(false));
    MainWindow& w = app->window();
    EXPECT_EQ(w.windowTitle(), tmp.path() + u"A.DAD"_s);
    EXPECT_EQ(w.mainlist().currentIndex(), 3);
    EXPECT_EQ(w.addressBox().font(), (FontSpec{u"IPAMincho"_s, 10, true}));
    EXPECT_EQ(w.namaeBox().font().size, 14);
    EXPECT_TRUE(w.ivchk->isChecked());
    EXPECT_EQ(w.pos(), QPoint(20, 30));
    EXPECT_EQ(app->myadindex(), 1) << "an entry number beyond the sender file is taken as 1";
    // The opened file left the recent menu; only B is listed.
    EXPECT_EQ(w.lfilemenu[1]->text(), tmp.path() + u"B.DAD"_s);
    EXPECT_FALSE(w.lfilemenu[2]->isVisible());
    EXPECT_EQ(QDir::currentPath() + u'/', tmp.path());

    w.mainlist().setCurrentIndex(2);
    app->shutdown();
    const QByteArray written = bytes(u"SUMIKADO.INI"_s);
    EXPECT_TRUE(written.contains(
        cp932::encode(u"[address]\r\n@A.DAD, 2\r\n@B.DAD, 0\r\n\r\n"_s.replace(u"@"_s, tmp.path()))))
        << written.toStdString();
    EXPECT_TRUE(written.contains("[position]\r\n 300, 450\r\n"));
    // Unchanged, the font lines keep their bytes (no size written where the file gave none).
    EXPECT_TRUE(written.contains("A=IPAMincho\r\nn=IPAGothic, 14\r\n"));
    EXPECT_TRUE(written.endsWith("4=on\r\n"));
    // The list state of A was written at shut-down.
    EXPECT_EQ(bytes(u"A.pnt"_s), words({1, 2, 3, 4, 5}));
}

TEST_F(StartupTest, SenderFileSpeltInLowerCaseIsFound) {
    put(u"me.myd"_s, SenderRecord::placeholder(1).pack() + SenderRecord::placeholder(2).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 2\r\n"_s));
    auto app = make();
    ASSERT_TRUE(app->start(false));
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_EQ(app->myadindex(), 2);
    EXPECT_EQ(app->senderFile()->count(), 2);
}

TEST_F(StartupTest, CommandLineFileSkipsTheRecentList) {
    put(u"A.DAD"_s, dataFile(5));
    put(u"C.DAD"_s, dataFile(3));
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n\r\n[address]\r\n@A.DAD, 3\r\n"_s));
    auto app = make(tmp.file(u"c.dad"_s));
    ASSERT_TRUE(app->start(false));
    EXPECT_EQ(app->window().windowTitle(), tmp.path() + u"C.DAD"_s);
    EXPECT_EQ(app->window().mainlist().currentIndex(), 0);
    EXPECT_EQ(app->window().lfilemenu[1]->text(), tmp.path() + u"A.DAD"_s);
}

TEST_F(StartupTest, ARecentFileThatIsGoneIsReportedAndNoFileIsOpen) {
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n\r\n[address]\r\n@GONE.DAD, 2\r\n"_s));
    auto app = make();
    ASSERT_TRUE(app->start(false));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, tmp.path() + u"GONE.DAD\r\nは見つかりません"_s);
    EXPECT_EQ(app->window().windowTitle(), MainWindow::designCaption());
    EXPECT_FALSE(app->book().isOpen());
    app->shutdown();
    EXPECT_TRUE(bytes(u"SUMIKADO.INI"_s).contains("[address]\r\n\r\n[font]")) << "the entry is dropped";
    EXPECT_FALSE(QFile::exists(tmp.file(u"GONE.DAD"_s)));
}

TEST_F(StartupTest, ARecentEntryWithANegativePositionIsOpenedNotCreated) {
    put(u"A.DAD"_s, dataFile(2));
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n\r\n[address]\r\n@A.DAD,-1\r\n"_s));
    scripted.msg.answers = {mb::Yes};  // an overwrite question would be answered Yes
    auto app = make();
    ASSERT_TRUE(app->start(false));
    EXPECT_TRUE(scripted.msg.shown.empty());
    EXPECT_EQ(bytes(u"A.DAD"_s), dataFile(2));
    EXPECT_EQ(app->window().mainlist().count(), 2);

    // A file whose members are all gone leaves an empty list; its entry keeps position 0, not -1.
    app->window().mainlist().clear();
    app->shutdown();
    // (The file's own "-1" reads as 0 as well, so that line is kept as it was.)
    const Settings written = inifileread(bytes(u"SUMIKADO.INI"_s), Settings{});
    ASSERT_EQ(written.recent.count(), 1);
    EXPECT_EQ(written.recent.entries()[0].position, 0);
}

TEST_F(StartupTest, DamagedSettingsFileStartsWithBuiltInValues) {
    QByteArray junk;
    for (int i = 0; i < 4096; ++i) junk += char((i * 7919) & 0xFF);
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, junk + iniText(u"\r\n[myaddress]\r\n@ME.MYD, x\r\n[position]\r\nleft, top\r\n"_s));
    auto app = make();
    ASSERT_TRUE(app->start(false));
    EXPECT_EQ(app->window().pos(), QPoint(px(Application::kDesignLeft), px(Application::kDesignTop)));
    EXPECT_EQ(app->myadindex(), 1);
}

TEST_F(StartupTest, CentredNameIsShownAlignedAtStartAndSavedUnchanged) {
    const QByteArray data = kbtest::recordBytes(0, kb::indentCode(3) + sj(u"山田太郎"_s),
                                                kb::indentCode(2) + sj(u"東京都"_s), QByteArray()) +
                            dataFile(1);
    put(u"A.DAD"_s, data);
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n"_s));
    auto app = make(tmp.file(u"A.DAD"_s));
    ASSERT_TRUE(app->start(true));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    MainWindow& w = app->window();
    EXPECT_EQ(w.namaeEdit->toPlainText(), u"   山田太郎"_s);
    EXPECT_EQ(w.addressEdit->toPlainText(), u"  東京都"_s);
    w.namaeEdit->setFocus();
    QTest::keyClick(w.namaeEdit, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(bytes(u"A.DAD"_s), data);
}

TEST_F(StartupTest, MinimisedShutDownWritesTheFixedPosition) {
    put(u"ME.MYD"_s, SenderRecord::placeholder(1).pack());
    put(u"SUMIKADO.INI"_s, iniText(u"[myaddress]\r\n@ME.MYD, 1\r\n"_s));
    auto app = make();
    ASSERT_TRUE(app->start(true));
    app->window().showMinimized();
    QCoreApplication::processEvents();
    if (!app->window().isMinimized()) GTEST_SKIP() << "this platform does not minimise windows";
    app->shutdown();
    EXPECT_TRUE(bytes(u"SUMIKADO.INI"_s).startsWith("[position]\r\n100, 50\r\n"));
}

}  // namespace
