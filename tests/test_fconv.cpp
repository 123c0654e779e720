// The conversion windows and the File menu's conversion command, driven as the user drives them, with
// the files they write compared byte for byte.
#include "convert/fconv.h"
#include "convert/fileconversion.h"
#include "data/booklock.h"
#include "data/record.h"
#include "platform/qt/twips.h"
#include "records.h"
#include "testutil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

const QString crlf = u"\r\n"_s;

std::vector<AddressRecord> recordsOf(const QByteArray& bytes) {
    std::vector<AddressRecord> out;
    for (qsizetype at = 0; at + kRecordLength <= bytes.size(); at += kRecordLength)
        out.push_back(AddressRecord::unpack(bytes.mid(at, kRecordLength)));
    return out;
}

// The members the Done-means round trip starts from: a deleted one, a name with a quote and a comma,
// an address of three lines.
QByteArray sampleData() {
    return kbtest::recordBytes(0, sj(u"\"山田\" 太郎, 様"_s), sj(u"〒105-0011\r\n東京都港区\r\n芝公園1-1"_s),
                               sj(u"年賀状"_s), "2001-02-03") +
           kbtest::recordBytes(-1, sj(u"削除 済子"_s), sj(u"大阪府"_s), QByteArray(), "2002-03-04") +
           kbtest::recordBytes(0, sj(u"ソ表"_s), sj(u"京都府"_s), sj(u"メモ"_s), "2003-04-05");
}

QByteArray sampleText() {
    return sj(
        u"\"2001-02-03\",\"\"\"山田\"\" 太郎, 様\",\"〒105-0011東京都港区芝公園1-1\",\"年賀状\"\r\n"
        u"\"2002-03-04\",\"削除 済子\",\"大阪府\",\"\"\r\n"
        u"\"2003-04-05\",\"ソ表\",\"京都府\",\"メモ\"\r\n"_s);
}

struct FconvTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    Seams seams = scripted.seams();

    FconvFiles files(const QString& source, const QString& target) {
        return {tmp.file(source), tmp.file(target), source, target};
    }
    // Loads the text file into a conversion window and assigns the columns (0 off, 1 to 3 a field).
    std::unique_ptr<FconvWindow> loaded(const QString& source, const std::vector<int>& columns) {
        auto w = std::make_unique<FconvWindow>(seams);
        EXPECT_TRUE(w->load(files(source, u"OUT.DAD"_s)));
        for (size_t c = 0; c < columns.size(); ++c) {
            const FconvWindow::Row& row = w->rows[c];
            QRadioButton* option[] = {nullptr, row.option1, row.option2, row.option3};
            if (columns[c] > 0)
                option[columns[c]]->click();
            else
                row.optoff->click();
        }
        return w;
    }
    QString lastMessage() const {
        return scripted.msg.shown.empty() ? QString() : scripted.msg.shown.back().text;
    }
};

}  // namespace

TEST_F(FconvTest, DirectionWindowAnswers) {
    FconvDirection d;
    EXPECT_EQ(d.windowTitle(), u"File Conversion"_s);
    EXPECT_EQ(d.size(), QSize(px(2985), px(1455)));
    EXPECT_TRUE(d.fconvopt[0]->isChecked());
    d.fcokcomm->click();
    EXPECT_EQ(d.fconvmode(), 1);
    d.fconvopt[1]->click();
    d.fcokcomm->click();
    EXPECT_EQ(d.fconvmode(), 2);
    d.fccancelcomm->click();
    EXPECT_EQ(d.fconvmode(), 0);
}

TEST_F(FconvTest, ExportWritesTheRecordsAsQuotedTextThatPythonReadsBack) {
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), sampleData());
    FconvProgress p(seams);
    p.setFiles(files(u"ADDR.DAD"_s, u"ADDR.CSV"_s));
    ASSERT_TRUE(p.convert());
    EXPECT_EQ(kbtest::readBytes(tmp.file(u"ADDR.CSV"_s)), sampleText());
    EXPECT_EQ(p.label1->text(), u"Converted Completely:\nADDR.DAD -> ADDR.CSV"_s);
    EXPECT_EQ(p.command1->text(), u"OK"_s);

    // Python's csv module, reading cp932, finds the same cells.
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    ASSERT_FALSE(python.isEmpty()) << "python3 is needed to check the exported file";
    QProcess py;
    py.start(python, {u"-c"_s,
                      u"import csv, json, sys\n"
                      u"with open(sys.argv[1], encoding='cp932', newline='') as f:\n"
                      u"    print(json.dumps([c for row in csv.reader(f) for c in row]))\n"_s,
                      tmp.file(u"ADDR.CSV"_s)});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QJsonArray cells = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    const QStringList expected = {u"2001-02-03"_s,
                                  u"\"山田\" 太郎, 様"_s,
                                  u"〒105-0011東京都港区芝公園1-1"_s,
                                  u"年賀状"_s,
                                  u"2002-03-04"_s,
                                  u"削除 済子"_s,
                                  u"大阪府"_s,
                                  QString(),
                                  u"2003-04-05"_s,
                                  u"ソ表"_s,
                                  u"京都府"_s,
                                  u"メモ"_s};
    EXPECT_EQ(cells.toVariantList(), QVariant(expected).toList());
}

TEST_F(FconvTest, ImportOfTheExportGivesTheSingleLineTextsDatedToday) {
    kbtest::writeBytes(tmp.file(u"ADDR.CSV"_s), sampleText());
    auto w = loaded(u"ADDR.CSV"_s, {0, 2, 1, 3});
    EXPECT_EQ(w->fconvcount(), 4);
    EXPECT_EQ(w->label2->text(), u"ADDR.CSV -> OUT.DAD"_s);
    EXPECT_EQ(w->rows[1].text1->text(), u"\"山田\" 太郎, 様"_s);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w->rows[size_t(c)].text1->cursorPosition(), 0) << "a long item shows its beginning";
    w->okcomm->click();
    EXPECT_TRUE(scripted.msg.shown.empty()) << lastMessage().toStdString();
    EXPECT_TRUE(w->label2->text().endsWith(u"  3 行"_s))
        << "the final count: " << w->label2->text().toStdString();
    const std::vector<AddressRecord> recs = recordsOf(kbtest::readBytes(tmp.file(u"OUT.DAD"_s)));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].trimmed(Field::Name), sj(u"\"山田\" 太郎, 様\r\n"_s));
    EXPECT_EQ(recs[0].trimmed(Field::Addr), sj(u"〒105-0011東京都港区芝公園1-1\r\n"_s));
    EXPECT_EQ(recs[0].trimmed(Field::Comment), sj(u"年賀状\r\n"_s));
    EXPECT_EQ(recs[1].trimmed(Field::Name), sj(u"削除 済子\r\n"_s));
    EXPECT_EQ(recs[1].trimmed(Field::Comment), "\r\n");
    EXPECT_EQ(recs[2].trimmed(Field::Name), sj(u"ソ表\r\n"_s));
    for (const AddressRecord& r : recs) {
        EXPECT_EQ(r.lastchange, "2026-12-20");
        EXPECT_EQ(r.delmark, 0);
    }
}

TEST_F(FconvTest, WindowShowsSixRowsOrScrollsThroughMore) {
    kbtest::writeBytes(tmp.file(u"THREE.CSV"_s), "a,b,c\r\n");
    auto three = loaded(u"THREE.CSV"_s, {});
    ASSERT_EQ(three->rows.size(), 6u);
    EXPECT_TRUE(three->rows[2].frame1->isEnabled());
    EXPECT_FALSE(three->rows[3].frame1->isEnabled());
    EXPECT_EQ(three->rows[5].text1->geometry(), twipRect(480, 390 + 5 * 840, 4140, 405));
    EXPECT_EQ(three->width(), px(4710));

    QByteArray header;
    for (int c = 1; c <= 12; ++c) header += (c > 1 ? "," : "") + QByteArray::number(c * 11);
    kbtest::writeBytes(tmp.file(u"TWELVE.CSV"_s), header + "\r\n");
    auto twelve = loaded(u"TWELVE.CSV"_s, {});
    ASSERT_EQ(twelve->rows.size(), 12u);
    EXPECT_EQ(twelve->rows[0].text1->geometry(), twipRect(480, 390, 4140, 405));
    EXPECT_EQ(twelve->rows[11].text1->text(), u"132"_s);
    EXPECT_EQ(twelve->rows[11].label1->text(), u"12"_s);
    EXPECT_EQ(twelve->rowArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(twelve->width(), px(4710));
}

TEST_F(FconvTest, NoColumnAssignedBeepsAndConvertsNothing) {
    kbtest::writeBytes(tmp.file(u"A.CSV"_s), "a,b\r\n");
    auto w = loaded(u"A.CSV"_s, {2, 0});
    w->show();
    EXPECT_EQ(w->fconvcolumns(), (std::vector<int>{2, 0}));
    w->rows[0].optoff->click();  // Off clears the row's choice
    EXPECT_EQ(w->rows[0].options->checkedButton(), nullptr);
    EXPECT_EQ(w->fconvcolumns(), (std::vector<int>{0, 0}));
    w->okcomm->click();
    EXPECT_EQ(scripted.beeper.count, 1);
    EXPECT_EQ(w->focusWidget(), w->rows[0].option1);
    EXPECT_EQ(w->cancelcomm->text(), u"Cancel"_s);
    EXPECT_FALSE(QFile::exists(tmp.file(u"OUT.DAD"_s)));
}

TEST_F(FconvTest, ShortLineStopsWithItsLineNumberAndKeepsTheMembersBefore) {
    kbtest::writeBytes(tmp.file(u"OUT.DAD"_s), "old");
    kbtest::writeBytes(tmp.file(u"A.CSV"_s), "a,b\r\n\"c\r\nd\",e\r\nf\r\ng,h\r\n");
    auto w = loaded(u"A.CSV"_s, {2, 1});
    w->okcomm->click();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, u"処理中にエラーが発生しました．"_s + crlf +
                                              u"CSV 形式のファイルをcheckしてください．"_s + crlf +
                                              u"4 行目の項目の数が 1 行目（2 個）と違います．"_s + crlf +
                                              u"その前の 2 件のメンバーは OUT.DAD に変換しました．"_s);
    EXPECT_EQ(scripted.msg.shown[0].style, mb::Critical);
    EXPECT_EQ(scripted.msg.shown[0].title, u"CSV File Read Error"_s);
    EXPECT_EQ(scripted.journal.events.first(), u"beep"_s);
    const std::vector<AddressRecord> recs = recordsOf(kbtest::readBytes(tmp.file(u"OUT.DAD"_s)));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].trimmed(Field::Name), "c\r\nd\r\n");
}

// Break in either direction: no partial file, and a target that was there keeps its bytes.
TEST_F(FconvTest, BreakLeavesNoTargetAndAnExistingTargetUntouched) {
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), sampleData());
    kbtest::writeBytes(tmp.file(u"ADDR.CSV"_s), sampleText());
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        for (const QString& name : {u"NEW.CSV"_s, u"NEW.DAD"_s}) QFile::remove(tmp.file(name));
        if (existing) {
            kbtest::writeBytes(tmp.file(u"NEW.CSV"_s), "kept csv");
            kbtest::writeBytes(tmp.file(u"NEW.DAD"_s), "kept dad");
        }

        FconvProgress p(seams);
        p.setFiles(files(u"ADDR.DAD"_s, u"NEW.CSV"_s));
        p.afterEachRecord = [&](int) { p.command1->click(); };
        EXPECT_FALSE(p.convert());

        FconvWindow w(seams);
        ASSERT_TRUE(w.load(files(u"ADDR.CSV"_s, u"NEW.DAD"_s)));
        w.rows[1].option2->click();
        QString during;
        w.afterEachMember = [&](int) {
            during = w.cancelcomm->text();
            w.cancelcomm->click();
        };
        w.okcomm->click();
        EXPECT_EQ(during, u"Break"_s);
        EXPECT_FALSE(w.running());

        EXPECT_EQ(QFile::exists(tmp.file(u"NEW.CSV"_s)), existing);
        EXPECT_EQ(QFile::exists(tmp.file(u"NEW.DAD"_s)), existing);
        if (existing) {
            EXPECT_EQ(kbtest::readBytes(tmp.file(u"NEW.CSV"_s)), "kept csv");
            EXPECT_EQ(kbtest::readBytes(tmp.file(u"NEW.DAD"_s)), "kept dad");
        }
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), existing ? 4 : 2);
        EXPECT_TRUE(scripted.msg.shown.empty());
    }
}

// UTF-8 with its mark, and UTF-16 in both byte orders, convert alike.
TEST_F(FconvTest, Utf8FileWithAByteOrderMarkIsConvertedAndTheGetaMarkTold) {
    const QString text = u"森鷗外,東京都文京区\r\n夏目漱石,新宿区\r\n"_s;
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    for (const QByteArray& bytes : {"\xEF\xBB\xBF" + text.toUtf8(), le, be}) {
        SCOPED_TRACE(bytes.left(2).toHex().toStdString());
        scripted.msg.shown.clear();
        kbtest::writeBytes(tmp.file(u"U.CSV"_s), bytes);
        QFile::remove(tmp.file(u"OUT.DAD"_s));
        auto w = loaded(u"U.CSV"_s, {2, 1});
        EXPECT_EQ(w->rows[0].text1->text(), u"森〓外"_s);
        w->okcomm->click();
        ASSERT_EQ(scripted.msg.shown.size(), 1u);
        EXPECT_EQ(scripted.msg.shown[0].text, u"Shift-JIS で表せない 1 個の文字を「〓」に置き換えました．"_s);
        EXPECT_EQ(scripted.msg.shown[0].style, mb::Information);
        const std::vector<AddressRecord> recs = recordsOf(kbtest::readBytes(tmp.file(u"OUT.DAD"_s)));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0].trimmed(Field::Name), sj(u"森〓外\r\n"_s));
        EXPECT_EQ(recs[1].trimmed(Field::Addr), sj(u"新宿区\r\n"_s));
    }
}

TEST_F(FconvTest, LibreOfficeFileWithQuotedLineBreaksAndDoubledQuotes) {
    // Written by LibreOffice Calc (CSV, Shift-JIS, LF line ends, quotes only where needed).
    QFile::copy(QStringLiteral(KB_TEST_DATA "/csv/libreoffice.csv"), tmp.file(u"LO.CSV"_s));
    auto w = loaded(u"LO.CSV"_s, {2, 1, 3});
    EXPECT_EQ(w->rows[0].text1->text(), u"氏名"_s);
    w->skipFirst->click();
    w->okcomm->click();
    EXPECT_TRUE(scripted.msg.shown.empty()) << lastMessage().toStdString();
    const std::vector<AddressRecord> recs = recordsOf(kbtest::readBytes(tmp.file(u"OUT.DAD"_s)));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].trimmed(Field::Name), sj(u"\"山田\" 太郎, 様\r\n"_s));
    EXPECT_EQ(recs[0].trimmed(Field::Addr),
              sj(u"〒105-0011\r\n東京都港区芝公園1-1\r\nソ表マンション 101\r\n"_s));
    EXPECT_EQ(recs[0].trimmed(Field::Comment), sj(u"年賀状 \"済\"\r\n"_s));
    EXPECT_EQ(recs[1].trimmed(Field::Comment), "\r\n");
    EXPECT_EQ(recs[2].trimmed(Field::Name), sj(u"髙橋 ①\r\n"_s));
    EXPECT_EQ(recs[2].trimmed(Field::Addr), sj(u"京都府, 京都市\r\n"_s));
    EXPECT_EQ(recs[2].trimmed(Field::Comment), "42\r\n");
}

TEST_F(FconvTest, EmptyOrUnreadableTextFileIsToldAndNotShown) {
    kbtest::writeBytes(tmp.file(u"EMPTY.CSV"_s), "\r\n  \r\n");
    kbtest::writeBytes(tmp.file(u"LOCKED.CSV"_s), "a,b\r\n");
    QFile::setPermissions(tmp.file(u"LOCKED.CSV"_s), QFileDevice::WriteOwner);
    const bool rootReadsAnyway = QFile(tmp.file(u"LOCKED.CSV"_s)).open(QIODevice::ReadOnly);
    struct Case {
        QString name, text;
    };
    std::vector<Case> cases = {{u"EMPTY.CSV"_s, u"は空のファイルです．変換するデータがありません．"_s},
                               {u"GONE.CSV"_s, u"を読み込めません．"_s}};
    if (!rootReadsAnyway) cases.push_back({u"LOCKED.CSV"_s, u"を読み込めません．"_s});
    for (const Case& c : cases) {
        FconvWindow w(seams);
        EXPECT_FALSE(w.load(files(c.name, u"OUT.DAD"_s)));
        ASSERT_FALSE(scripted.msg.shown.empty());
        EXPECT_TRUE(lastMessage().startsWith(tmp.file(c.name) + crlf + c.text))
            << lastMessage().toStdString();
        EXPECT_EQ(scripted.msg.shown.back().title, u"File Conversion"_s);
    }
    EXPECT_FALSE(QFile::exists(tmp.file(u"OUT.DAD"_s)));
}

TEST_F(FconvTest, TargetThatCannotBeWrittenIsToldAndLeavesNoFile) {
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), sampleData());
    kbtest::writeBytes(tmp.file(u"ADDR.CSV"_s), sampleText());
    const QString gone = u"NODIR/"_s;

    FconvProgress p(seams);
    p.setFiles(files(u"ADDR.DAD"_s, gone + u"ADDR.CSV"_s));
    EXPECT_FALSE(p.convert());
    auto w = std::make_unique<FconvWindow>(seams);
    ASSERT_TRUE(w->load(files(u"ADDR.CSV"_s, gone + u"ADDR.DAD"_s)));
    w->rows[1].option2->click();
    w->okcomm->click();

    ASSERT_EQ(scripted.msg.shown.size(), 2u);
    for (const ScriptedMessageBox::Shown& m : scripted.msg.shown) {
        EXPECT_TRUE(m.text.contains(u"に書き込めませんでした．"_s)) << m.text.toStdString();
        EXPECT_EQ(m.style, mb::Critical);
    }
    EXPECT_EQ(scripted.beeper.count, 2);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
}

// ---- the command ----

namespace {

struct CommandTest : FconvTest {
    AddressBook ab;
    int direction = 1;
    std::vector<int> columns = {0, 2, 1, 3};
    QStringList shown;  // the windows the command showed

    std::unique_ptr<FileConversion> command() {
        ab.seams = seams;
        ab.curdir = tmp.path();
        auto c = std::make_unique<FileConversion>(ab, nullptr, nullptr);
        c->exec = [this](QDialog& d) {
            shown << d.objectName();
            if (auto* dir = qobject_cast<FconvDirection*>(&d)) {
                dir->fconvopt[direction == 1 ? 0 : 1]->click();
                (direction ? dir->fcokcomm : dir->fccancelcomm)->click();
            } else if (auto* w = qobject_cast<FconvWindow*>(&d)) {
                for (size_t i = 0; i < columns.size(); ++i)
                    if (columns[i] == 2) w->rows[i].option2->click();
                w->okcomm->click();
            } else if (auto* p = qobject_cast<FconvProgress*>(&d)) {
                p->convert();
            }
            return d.result();
        };
        return c;
    }
};

}  // namespace

TEST_F(CommandTest, AsksAgainUntilTheNameIsOfTheRightKindAndBuildsTheTargetName) {
    kbtest::writeBytes(tmp.file(u"addr.dad"_s), sampleData());
    direction = 2;
    scripted.files.answers = {{tmp.path(), u"addr.txt"_s}, {tmp.path(), u"addr.dad"_s}};
    command()->fileconv();
    ASSERT_EQ(scripted.files.asked.size(), 2u);
    EXPECT_EQ(scripted.files.asked[0].prompt, u"変換ファイル名の入力"_s);
    EXPECT_EQ(scripted.files.asked[0].pattern, u"*.dad"_s);
    EXPECT_EQ(shown, (QStringList{u"fconv1"_s, u"fconv3"_s}));
    EXPECT_EQ(kbtest::readBytes(tmp.file(u"ADDR.CSV"_s)), sampleText());
}

TEST_F(CommandTest, MissingSourceAndCancelledDirectionEndTheCommand) {
    scripted.files.answers = {{tmp.path(), u"none.csv"_s}};
    command()->fileconv();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text, tmp.file(u"NONE.CSV"_s) + crlf + u"は見つかりません"_s);

    direction = 0;
    scripted.files.asked.clear();
    command()->fileconv();
    EXPECT_TRUE(scripted.files.asked.empty());
}

TEST_F(CommandTest, ExistingTargetIsReplacedOnlyAfterYes) {
    kbtest::writeBytes(tmp.file(u"ADDR.CSV"_s), sampleText());
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), "old");
    scripted.msg.answers = {mb::No};
    scripted.files.answers = {{tmp.path(), u"ADDR.CSV"_s}};
    command()->fileconv();
    EXPECT_EQ(scripted.msg.shown.back().title, u"OVERWRITE Confirmation"_s);
    EXPECT_EQ(shown, (QStringList{u"fconv1"_s}));
    EXPECT_EQ(kbtest::readBytes(tmp.file(u"ADDR.DAD"_s)), "old");

    // The replaced file's order file named its members (3, 1): it goes with it, so that the next open
    // lists the new members in record order instead of the old file's.
    kbtest::writeBytes(tmp.file(u"ADDR.pnt"_s), kbtest::words({3, 1}));
    scripted.msg.answers = {mb::Yes};
    scripted.files.answers = {{tmp.path(), u"ADDR.CSV"_s}};
    command()->fileconv();
    EXPECT_EQ(recordsOf(kbtest::readBytes(tmp.file(u"ADDR.DAD"_s))).size(), 3u);
    EXPECT_FALSE(QFile::exists(tmp.file(u"ADDR.pnt"_s)));
}

TEST_F(CommandTest, TheOpenDataFileIsNoTarget) {
    kbtest::writeBytes(tmp.file(u"ADDR.CSV"_s), sampleText());
    const QByteArray open = kbtest::recordBytes(0, "a", "b", "c");
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), open);
    auto file = std::make_unique<QFile>(tmp.file(u"ADDR.DAD"_s));
    ASSERT_TRUE(file->open(QIODevice::ReadWrite));
    ab.datafile = std::make_unique<RecordFile>(std::move(file), kRecordLength);
    scripted.files.answers = {{tmp.path(), u"ADDR.CSV"_s}};
    command()->fileconv();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_TRUE(scripted.msg.shown[0].text.contains(u"開いているデータファイル"_s));
    EXPECT_EQ(kbtest::readBytes(tmp.file(u"ADDR.DAD"_s)), open);
}

// A data file another copy of the program has open (its lock held by a live process) is no target.
TEST_F(CommandTest, ADataFileAnotherCopyHasOpenIsNoTarget) {
    kbtest::writeBytes(tmp.file(u"ADDR.CSV"_s), sampleText());
    kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), "theirs");
    QLockFile theirs(booklockPath(tmp.file(u"ADDR.DAD"_s)));
    ASSERT_TRUE(theirs.tryLock(0));
    scripted.msg.answers = {mb::Yes};  // an overwrite question would be answered Yes
    scripted.files.answers = {{tmp.path(), u"ADDR.CSV"_s}};
    command()->fileconv();
    ASSERT_EQ(scripted.msg.shown.size(), 1u);
    EXPECT_EQ(scripted.msg.shown[0].text,
              tmp.file(u"ADDR.DAD"_s) + u"\r\nこのファイルは他のKaedeboxで使用中です"_s);
    EXPECT_EQ(kbtest::readBytes(tmp.file(u"ADDR.DAD"_s)), "theirs");
}
