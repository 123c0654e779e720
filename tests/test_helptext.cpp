// The help file's sections on small help texts in a buffer, the remembered start of a section, and the
// help text the program ships.
#include "platform/core/cp932.h"
#include "platform/core/textlines.h"
#include "side/core/helptext.h"
#include "testutil.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;

namespace {

// A buffer that counts the bytes read from it.
class CountingBuffer : public QBuffer {
  public:
    qint64 bytesRead = 0;

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = QBuffer::readData(data, maxSize);
        if (n > 0) bytesRead += n;
        return n;
    }
};

using HelpFile = kbtest::TextDevice<CountingBuffer>;

const QString kManual =
    u"はじめに\n"
    "[Profile]\n"
    "住所録です。\n"
    "  字下げした行\n"
    "\n"
    "[Commands]\n"
    "[Menu]\n"
    "ファイルメニュー\n"
    "[Keys] の話\n"
    "[Install]\n"
    "最後の節\n"_s;

TEST(HelpSections, ASectionRunsToTheNextLineBeginningWithABracket) {
    HelpFile f(kManual);
    HelpSections s;
    EXPECT_EQ(s.section(f.buffer, 0), u"住所録です。\n  字下げした行\n\n"_s);
    EXPECT_EQ(s.section(f.buffer, 1), u""_s);  // followed at once by a header
    EXPECT_EQ(s.section(f.buffer, 2), u"ファイルメニュー\n"_s);
    EXPECT_EQ(s.section(f.buffer, 3), std::nullopt);     // "[Keys] の話" is not the header line
    EXPECT_EQ(s.section(f.buffer, 8), u"最後の節\n"_s);  // to the end of the file
    EXPECT_EQ(s.cachedPosition(3), 0);
    // An item outside the sections has no header; it is not looked for (the empty line would match).
    for (int item : {-1, kHelpSections}) {
        EXPECT_TRUE(helpHeader(item).isEmpty()) << item;
        EXPECT_EQ(s.section(f.buffer, item), std::nullopt) << item;
    }
}

TEST(HelpSections, ASecondRequestReadsFromTheRememberedPosition) {
    HelpFile f(kManual);
    HelpSections s;
    const auto first = s.section(f.buffer, 2);
    const qint64 afterHeader = f.bytes.indexOf("[Menu]\r\n") + 8;
    EXPECT_EQ(s.cachedPosition(2), afterHeader);
    const qint64 firstRead = f.buffer.bytesRead;
    f.buffer.bytesRead = 0;
    const auto second = s.section(f.buffer, 2);
    EXPECT_EQ(second, first);
    EXPECT_LT(f.buffer.bytesRead, firstRead - afterHeader + 20);  // a header check and the section only
}

TEST(HelpSections, AFileChangedSinceTheFirstRequestIsSearchedAgain) {
    HelpSections s;
    {
        HelpFile f(kManual);
        ASSERT_TRUE(s.section(f.buffer, 2));
    }
    HelpFile changed(u"新しい前書き\n二行目\n[Menu]\n新しいメニュー\n[Keys]\n"_s);
    EXPECT_EQ(s.section(changed.buffer, 2), u"新しいメニュー\n"_s);
}

TEST(HelpSections, TheShippedManualHasEverySection) {
    QFile f(QStringLiteral(KB_SHIPPED_DIR "/kdmanual.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(cp932::encode(cp932::decode(bytes)), bytes);  // valid CP932 throughout
    HelpSections s;
    for (int i = 0; i < kHelpSections; ++i) {
        const auto text = s.section(f, i);
        ASSERT_TRUE(text) << helpHeader(i).constData();
        EXPECT_GT(text->trimmed().size(), 100) << helpHeader(i).constData();
    }
    // It ends with a header line, so the last section ends where a reader expects.
    const QByteArray last =
        bytes.left(bytes.size() - 2).mid(bytes.left(bytes.size() - 2).lastIndexOf('\n') + 1);
    EXPECT_TRUE(last.startsWith('[')) << last.constData();
}

// The keys section tells what Tab does in the card boxes as built: it moves to the next box, and the
// toolbar's button is what inserts a TAB.
TEST(HelpSections, TheShippedManualSaysTabMovesToTheNextBox) {
    QFile f(QStringLiteral(KB_SHIPPED_DIR "/kdmanual.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    HelpSections s;
    const auto keys = s.section(f, 3);
    ASSERT_TRUE(keys);
    ASSERT_EQ(helpHeader(3), QByteArray("[Keys]"));
    const QString text = QString(*keys).remove(u'\r');
    const qsizetype tab = text.indexOf(u"\nTab"_s);
    ASSERT_GE(tab, 0) << text.toStdString();
    const QString entry = text.mid(tab + 1, text.indexOf(u"\n\n"_s, tab) - tab - 1);
    EXPECT_TRUE(entry.contains(u"次"_s) && entry.contains(u"欄へ移ります"_s)) << entry.toStdString();
    EXPECT_FALSE(entry.contains(u"TAB 文字を入れます"_s)) << entry.toStdString();
}

}  // namespace

// A line of 20 MB is cut at the bound, before a character whose first byte is the last one kept, the lines
// after it still read, and the caller gets its turn (to let window events and signals through) many times
// while the rest of the line is skipped. A last line without a line end is cut the same way.
TEST(HelpSections, AHugeLineIsCutAndTheCallerGetsItsTurnWhileItIsSkipped) {
    const QByteArray across = QByteArray(kMaxShownLine - 1, 'x') + kbtest::sj(u"漢"_s);
    QByteArray bytes = "[Profile]\r\n" + across + QByteArray(20 * 1024 * 1024, 'x') + "\r\n";
    bytes += kbtest::sj(u"次の行\r\n"_s) + across + "\r\n[Commands]\r\n" + across;
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    HelpSections sections;
    bool cut = false;
    int turns = 0;
    const auto text = sections.section(file, 0, &cut, [&turns] { ++turns; });
    ASSERT_TRUE(text);
    // The byte of the character that does not fit is a blank.
    const QString kept = QString(kMaxShownLine - 1, u'x') + u' ';
    EXPECT_EQ(*text, kept + u"\n次の行\n"_s + kept + u"\n"_s);
    EXPECT_TRUE(cut);
    EXPECT_GT(turns, 100) << "one turn per 64 KB skipped";
    bool lastCut = false;
    const auto last = sections.section(file, 1, &lastCut);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, kept + u'\n');
    EXPECT_TRUE(lastCut);
}
