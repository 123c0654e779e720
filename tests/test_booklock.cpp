// The lock beside an open address book, against another process that has the book open.
#include "data/booklock.h"
#include "data/datafiles.h"
#include "records.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace kb;
using kbtest::sj;

namespace {

const QString kInUse = QStringLiteral(u"このファイルは他のKaedeboxで使用中です");

QByteArray members(int n) {
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += kbtest::recordBytes(0, sj(QStringLiteral("M%1").arg(i)), sj(QStringLiteral("A%1").arg(i)), {});
    return out;
}

// Another copy of the program holding a book open, in a process of its own.
class Holder {
  public:
    explicit Holder(const QString& path) {
        process_.start(QStringLiteral(KB_BOOKHOLDER), {path});
        if (!process_.waitForStarted(10000)) return;
        while (process_.state() == QProcess::Running && !process_.canReadLine())
            process_.waitForReadyRead(200);
        answer_ = process_.readLine().trimmed();
    }
    ~Holder() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    bool isOpen() const { return answer_ == "open"; }
    // Ends as the program does at its exit command: the book closed, its lock given back.
    void close() {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    // Ends as a crash does: the lock file stays behind, naming a process that is gone.
    void kill() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }

  private:
    QProcess process_;
    QByteArray answer_;
};

struct BookLock : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    PlainListBox main;
    AddressBook ab;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.mainlist = &main;
        ab.curdir = tmp.path();
        kbtest::writeBytes(tmp.file(QStringLiteral("ADDR.DAD")), members(3));
        kbtest::writeBytes(tmp.file(QStringLiteral("G.GAD")),
                           groupFileBytes(QStringLiteral("ADDR.DAD"), {2, 1}));
        kbtest::writeBytes(tmp.file(QStringLiteral("OTHER.DAD")), members(1));
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& s : scripted.msg.shown) out << s.text;
        return out;
    }
};

TEST_F(BookLock, ABookAnotherProcessHasOpenIsNotOpenedEitherWay) {
    const QString data = tmp.file(QStringLiteral("ADDR.DAD"));
    Holder other(data);
    ASSERT_TRUE(other.isOpen());
    const QByteArray before = kbtest::readBytes(data);
    const auto dirBefore = kbtest::snapshotDir(tmp.path());

    // By its own name, through a group file of it, and as a new file over it.
    EXPECT_FALSE(loaddata(ab, data, 0));
    EXPECT_FALSE(loaddata(ab, tmp.file(QStringLiteral("G.GAD")), 0));
    EXPECT_FALSE(loaddata(ab, data, -1));
    EXPECT_FALSE(ab.isOpen());
    EXPECT_EQ(texts(), QStringList(3, data + QStringLiteral("\r\n") + kInUse))
        << "no overwrite question for a book in use";
    EXPECT_EQ(kbtest::readBytes(data), before);
    EXPECT_EQ(kbtest::snapshotDir(tmp.path()), dirBefore);

    // Another book of the same folder opens meanwhile; the one in use does once the other copy ends.
    EXPECT_TRUE(loaddata(ab, tmp.file(QStringLiteral("OTHER.DAD")), 0));
    other.close();
    EXPECT_TRUE(loaddata(ab, tmp.file(QStringLiteral("G.GAD")), 0));
    EXPECT_EQ(scripted.msg.shown.size(), 3u);
    // Going from the group to its parent keeps the lock; while either is open a second copy is refused.
    Holder refused(data);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_TRUE(loaddata(ab, data, 0));
    Holder refusedToo(tmp.file(QStringLiteral("G.GAD")));
    EXPECT_FALSE(refusedToo.isOpen());
    closedata(ab);
    EXPECT_FALSE(QFile::exists(booklockPath(data))) << "the lock goes when the book is closed";
    Holder next(data);
    EXPECT_TRUE(next.isOpen());
}

TEST_F(BookLock, TheLockOfACopyThatWasKilledIsTakenOverWithoutAsking) {
    const QString data = tmp.file(QStringLiteral("ADDR.DAD"));
    {
        Holder crashed(data);
        ASSERT_TRUE(crashed.isOpen());
        crashed.kill();
    }
    ASSERT_TRUE(QFile::exists(booklockPath(data)));
    EXPECT_TRUE(loaddata(ab, tmp.file(QStringLiteral("G.GAD")), 0));
    EXPECT_TRUE(scripted.msg.shown.empty());
}

TEST_F(BookLock, ALockThatNamesNoProcessHereIsTakenOverOnlyWhenTheUserSaysSo) {
    const QString data = tmp.file(QStringLiteral("ADDR.DAD"));
    const QString lock = booklockPath(data);
    EXPECT_EQ(lock, QDir(tmp.path()).canonicalPath() + QStringLiteral("/ADDR.DAD.LCK"));
    kbtest::writeBytes(lock, "1\nkaedebox\nsomewhere-else.example\n");
    scripted.msg.answers = {mb::No};
    EXPECT_FALSE(loaddata(ab, data, 0));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.startsWith(lock + QStringLiteral("\r\n")));
    EXPECT_EQ(kbtest::readBytes(lock), "1\nkaedebox\nsomewhere-else.example\n");
    scripted.msg.answers = {mb::Yes};
    EXPECT_TRUE(loaddata(ab, data, 0));
}

TEST_F(BookLock, ALockPathThatIsNoFileIsNamedAndNothingBlocks) {
    const QString data = tmp.file(QStringLiteral("ADDR.DAD"));
    const QString lock = booklockPath(data);
    ASSERT_TRUE(QDir().mkdir(lock));
    EXPECT_FALSE(loaddata(ab, data, 0));
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              lock + QStringLiteral(u"\r\nは通常のファイルではありません\r\n（フォルダです）"));
    ASSERT_TRUE(QDir().rmdir(lock));

    kbtest::FifoGuard fifo(lock);
    EXPECT_FALSE(loaddata(ab, data, 0));
    EXPECT_FALSE(fifo.fired()) << "the open waited on the FIFO";
    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    EXPECT_TRUE(
        scripted.msg.shown[1].text.startsWith(lock + QStringLiteral(u"\r\nは通常のファイルではありません")));
}

}  // namespace
