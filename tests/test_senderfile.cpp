// The sender file: the 202-byte record, the first record a new file gets, and the entry number in use.
#include "data/senderfile.h"

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kb;
using kbtest::readBytes;
using kbtest::sj;
using kbtest::TempDir;
using kbtest::writeBytes;

namespace {

// Gives a null pointer when the file cannot be used, so callers test the result before using it. A
// path that does not exist yet is accepted and counts 0 records.
std::unique_ptr<SenderFile> openSender(const QString& path) {
    ScriptedSeams seams;
    return SenderFile::open(seams.seams(), path);
}

}  // namespace

TEST(SenderRecord, LayoutAndFixedWidthText) {
    SenderRecord r;
    // Two different bytes make the byte order visible: the low byte 02 is stored first, then 01.
    r.senderno = 0x0102;
    r.setText(sj(QStringLiteral(u"東京都\r\n山田")));
    const QByteArray b = r.pack();
    ASSERT_EQ(b.size(), 202);
    EXPECT_EQ(b.left(2), QByteArray("\x02\x01"));
    // The text is filled up with blanks to 200 bytes, which with the 2-byte number makes 202.
    // Reading it back through text() takes the filling off again.
    EXPECT_EQ(b.mid(2), sj(QStringLiteral(u"東京都\r\n山田")).leftJustified(200, ' '));

    const SenderRecord back = SenderRecord::unpack(b);
    EXPECT_EQ(back.senderno, 0x0102);
    EXPECT_EQ(back.text(), sj(QStringLiteral(u"東京都\r\n山田")));
    EXPECT_EQ(back.pack(), b);

    // Longer text keeps its first 200 bytes, never half a double-byte character.
    r.setText(QByteArray(199, 'x') + sj(QStringLiteral(u"ア")));
    // 199 bytes plus a two-byte character make 201. Cutting at 200 would leave the first half of
    // the character, so a blank takes its place.
    EXPECT_EQ(r.senderaddr, QByteArray(199, 'x') + ' ');
    r.setText(QByteArray(250, 'y'));
    EXPECT_EQ(r.pack().mid(2), QByteArray(200, 'y'));
    // A short buffer unpacks padded with blanks.
    EXPECT_EQ(SenderRecord::unpack(QByteArray("\x05\x00"
                                              "ab",
                                              4))
                  .senderaddr,
              QByteArray("ab").leftJustified(200, ' '));
}

TEST(SenderRecord, PlaceholderIsRecognisedUnderBlanksOnly) {
    SenderRecord r = SenderRecord::placeholder(7);
    EXPECT_EQ(r.senderno, 7);
    EXPECT_TRUE(r.isPlaceholder());
    // Blanks in front do not matter, but one further letter, or no text at all, makes it an
    // ordinary entry.
    r.setText("   " + senderPlaceholder());
    EXPECT_TRUE(r.isPlaceholder());
    r.setText(senderPlaceholder() + "x");
    EXPECT_FALSE(r.isPlaceholder());
    r.setText(QByteArray());
    EXPECT_FALSE(r.isPlaceholder());
}

TEST(SenderFile, EmptyFileGetsThePlaceholderAsRecordOne) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("NEW.MYD"));
    auto f = openSender(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->count(), 0);
    // Opening alone adds nothing, as the count of 0 shows. This call writes record 1 and also
    // reports success when a record is already there.
    EXPECT_TRUE(f->ensureFirstRecord());
    EXPECT_EQ(f->count(), 1);
    const QByteArray expected =
        QByteArray("\x01\x00", 2) + sj(QStringLiteral(u"差出人住所、氏名、他")).leftJustified(200, ' ');
    EXPECT_EQ(readBytes(path), expected);

    // A file that holds records is left alone.
    EXPECT_TRUE(f->ensureFirstRecord());
    EXPECT_EQ(readBytes(path), expected);

    // A file shorter than one record is damaged, not empty: it is not opened, and keeps its bytes.
    const QString shortPath = tmp.file(QStringLiteral("SHORT.MYD"));
    // 100 bytes are less than one 202-byte record.
    writeBytes(shortPath, QByteArray(100, 'z'));
    EXPECT_FALSE(openSender(shortPath));
    EXPECT_EQ(readBytes(shortPath), QByteArray(100, 'z'));
}

TEST(SenderFile, ReadsAndWritesRecordsByNumber) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("TWO.MYD"));
    SenderRecord home = SenderRecord::placeholder(1), office = SenderRecord::placeholder(2);
    home.setText(sj(QStringLiteral(u"自宅")));
    office.setText(sj(QStringLiteral(u"会社")));
    // The file has 2 * 202 + 7 = 411 bytes. The 7 left over do not count as a record.
    writeBytes(path, home.pack() + office.pack() + "partial");

    auto f = openSender(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->count(), 2);
    ASSERT_TRUE(f->read(2));
    EXPECT_EQ(f->read(2)->text(), sj(QStringLiteral(u"会社")));
    EXPECT_EQ(f->read(2)->senderno, 2);
    // Record numbers start at 1, so 0 is refused, and so is 3, where only the incomplete tail
    // lies.
    EXPECT_FALSE(f->read(0));
    EXPECT_FALSE(f->read(3));

    office.setText(sj(QStringLiteral(u"新しい会社")));
    EXPECT_TRUE(f->write(2, office));
    // Record n starts at (n - 1) * 202, so record 2 takes bytes 202 to 403.
    EXPECT_EQ(readBytes(path).mid(202, 202), office.pack());
    // With two records in the file, number 4 would leave a gap before it.
    EXPECT_FALSE(f->write(4, office));
}

TEST(SenderFile, IndexOutsideTheFileBecomesOne) {
    TempDir tmp;
    const QString path = tmp.file(QStringLiteral("THREE.MYD"));
    // All three records carry number 1, so the limit must come from the size of the file, not from
    // the stored numbers.
    writeBytes(path, SenderRecord::placeholder(1).pack().repeated(3));
    auto f = openSender(path);
    ASSERT_TRUE(f);
    // A number that is too high goes back to 1 and not to the nearest record: 4 gives 1, not 3.
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {32767, 1}};
    for (const auto& [index, expected] : cases) EXPECT_EQ(f->clampIndex(index), expected) << index;
}
