// The 462-byte address record: layout, fixed-width fields and the placeholder member.
#include "data/record.h"

#include "platform/core/recordfile.h"

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kb;
using kbtest::sj;

// Checks the address record byte for byte by setting fields, packing, unpacking and trimming. A
// packed record is a signed 16-bit little-endian mark followed by four blank-padded texts of 10,
// 100, 150 and 200 bytes, which puts them at offsets 2, 12, 112 and 262. Widths count Shift-JIS
// bytes, not characters, and text that is too long is cut while the record size stays the same.
TEST(AddressRecord, PacksFieldsAtTheirOffsets) {
    AddressRecord r;
    r.delmark = 0x1234;
    r.set(Field::LastChange, "2001-02-03");
    r.set(Field::Name, sj(QStringLiteral(u"山田太郎")));
    r.set(Field::Addr, "A");
    r.set(Field::Comment, "C");
    const QByteArray b = r.pack();
    ASSERT_EQ(b.size(), 462);
    EXPECT_EQ(b.left(2), QByteArray("\x34\x12"));
    EXPECT_EQ(b.mid(2, 10), "2001-02-03");
    // Four double-byte characters take 8 bytes, so 100 - 8 = 92 blanks follow.
    EXPECT_EQ(b.mid(12, 100), sj(QStringLiteral(u"山田太郎")) + QByteArray(92, ' '));
    EXPECT_EQ(b.mid(112, 150), "A" + QByteArray(149, ' '));
    EXPECT_EQ(b.mid(262, 200), "C" + QByteArray(199, ' '));

    const AddressRecord back = AddressRecord::unpack(b);
    EXPECT_EQ(back.delmark, 0x1234);
    // Fields hold their padding in memory too, so the unpacked ones match without trimming.
    EXPECT_EQ(back.lastchange, r.lastchange);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.addr, r.addr);
    EXPECT_EQ(back.comment, r.comment);
    EXPECT_EQ(back.pack(), b);
}

TEST(AddressRecord, LongTextKeepsItsFirstBytes) {
    AddressRecord r;
    const QByteArray name101 = QByteArray(100, 'n') + "X";
    r.set(Field::Name, name101);
    EXPECT_EQ(r.name, QByteArray(100, 'n'));
    EXPECT_EQ(AddressRecord::unpack(r.pack()).trimmed(Field::Name), QByteArray(100, 'n'));

    // A double-byte character cut at the field's end leaves a blank, not half a character.
    r.set(Field::Name, QByteArray(99, 'n') + sj(QStringLiteral(u"ア")));
    EXPECT_EQ(r.name, QByteArray(99, 'n') + ' ');
    EXPECT_EQ(r.trimmed(Field::Name), QByteArray(99, 'n'));

    r.set(Field::Comment, QByteArray(250, 'c'));
    // The text has 16 bytes and the field 10, so the date stays and the time is cut off.
    r.set(Field::LastChange, "2001-02-03 10:00");
    EXPECT_EQ(r.comment.size(), 200);
    EXPECT_EQ(r.lastchange, "2001-02-03");
    EXPECT_EQ(r.pack().size(), 462);
}

TEST(AddressRecord, TrimmedDropsTrailingBlanksOnly) {
    AddressRecord r;
    r.set(Field::Addr, "  a b  ");
    EXPECT_EQ(r.addr.size(), 150);
    EXPECT_EQ(r.trimmed(Field::Addr), "  a b");
    EXPECT_EQ(AddressRecord().trimmed(Field::Name), QByteArray());
}

TEST(AddressRecord, PlaceholderBytes) {
    const QByteArray b = AddressRecord::placeholder(QDate(2026, 12, 20)).pack();
    // The explicit length 2 matters: without it the array would end at the first zero byte and the
    // mark would be lost.
    QByteArray expected = QByteArray("\x00\x00", 2) + "2026-12-20";
    expected += QByteArray::fromHex("8e8196bc").leftJustified(100, ' ');          // 氏名
    expected += QByteArray::fromHex("88b690e68f5a8f8a").leftJustified(150, ' ');  // 宛先住所
    expected += QByteArray::fromHex("8352838183938367").leftJustified(200, ' ');  // コメント
    EXPECT_EQ(b, expected);
    EXPECT_EQ(placeholderName(), QByteArray::fromHex("8e8196bc"));
}

TEST(AddressRecord, EveryNegativeMarkIsDeleted) {
    for (int16_t mark : {-1, -2, -32768}) {
        // Two mark bytes and 460 blanks make up a full 462-byte record.
        const AddressRecord r = AddressRecord::unpack(le16(mark) + QByteArray(460, ' '));
        EXPECT_EQ(r.delmark, mark);
        EXPECT_TRUE(r.isDeleted());
    }
    for (int16_t mark : {0, 1})
        EXPECT_FALSE(AddressRecord::unpack(le16(mark) + QByteArray(460, ' ')).isDeleted());
}

TEST(AddressRecord, ShortBufferUnpacksPaddedWithBlanks) {
    // The 16 bytes are mark 2, date 10 and name 4, so the buffer ends inside the name and holds
    // nothing of the address. Splitting the literal keeps the date's leading 2 from joining the
    // octal escape before it.
    const AddressRecord r =
        AddressRecord::unpack(QByteArray("\0\0"
                                         "2001-02-03"
                                         "Name",
                                         16));
    EXPECT_EQ(r.delmark, 0);
    EXPECT_EQ(r.trimmed(Field::Name), "Name");
    EXPECT_EQ(r.addr, QByteArray(150, ' '));
}

TEST(DateText, SortsAsDates) {
    EXPECT_EQ(dateText(QDate(2001, 2, 3)), "2001-02-03");
    // Zero padding makes byte order match date order: "02" sorts before "10", while an unpadded
    // "2" would sort after it.
    EXPECT_LT(dateText(QDate(2001, 2, 3)), dateText(QDate(2001, 10, 1)));
    EXPECT_LT(dateText(QDate(1999, 12, 31)), dateText(QDate(2000, 1, 1)));
}
