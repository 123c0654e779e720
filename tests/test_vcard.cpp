// The vCard reader without windows: the exports of old phones (2.1, Shift-JIS, QUOTED-PRINTABLE), of
// phones and mail services (3.0 and 4.0, UTF-8) as the members they become, field by field.
#include "convert/vcard/vcard.h"
#include "data/record.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace kb;
using kbtest::sj;
using namespace Qt::StringLiterals;

namespace {

struct Member {
    QByteArray name, addr, comment;
};

std::vector<Member> membersOf(const vcard::ImportResult& r) {
    std::vector<Member> out;
    for (qsizetype at = 0; at + kRecordLength <= r.records.size(); at += kRecordLength) {
        const AddressRecord rec = AddressRecord::unpack(r.records.mid(at, kRecordLength));
        EXPECT_EQ(rec.delmark, 0);
        EXPECT_EQ(rec.lastchange, "2026-12-20");
        out.push_back({rec.trimmed(Field::Name), rec.trimmed(Field::Addr), rec.trimmed(Field::Comment)});
    }
    return out;
}

vcard::ImportResult readFixture(const char* name, bool honorific = false) {
    const QByteArray bytes = kbtest::readBytes(QStringLiteral(KB_TEST_DATA "/import/") + QLatin1String(name));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return vcard::importCards(bytes, {honorific, "2026-12-20"});
}

}  // namespace

TEST(Vcard, OldPhoneShiftJisQuotedPrintableWithSoftLineBreaks) {
    // The second byte of ソ and 表 is a backslash: no escape. The home address is split by a soft break.
    const vcard::ImportResult r = readFixture("phone-21-sjis.vcf", true);
    EXPECT_EQ(r.status, vcard::ImportResult::Done);
    EXPECT_EQ(r.cards, 4);
    EXPECT_EQ(r.unreadable, (std::vector<int>{3})) << "an unknown character set";
    EXPECT_EQ(r.empty, (std::vector<int>{4})) << "a card with a telephone number only";
    const std::vector<Member> m = membersOf(r);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].name, sj(u"曽根　ソ表 様\r\n"_s));
    EXPECT_EQ(m[0].addr, sj(u"〒489-0015\r\n愛知県瀬戸市東松山町1-2\r\nソ表ハイツ202\r\n"_s));
    EXPECT_EQ(m[0].comment, sj(u"ｿﾈ　ｿﾋｮｳ　090-1111-2222\r\n年賀状は毎年\r\n"_s));
    // No home address: the first one, a bare seven-digit code.
    EXPECT_EQ(m[1].name, sj(u"鈴木　花子 様\r\n"_s));
    EXPECT_EQ(m[1].addr, sj(u"〒530-0001\r\n大阪府大阪市北区梅田1-2-3\r\n"_s));
    EXPECT_EQ(m[1].comment, "");
}

TEST(Vcard, Version3Utf8FoldedEscapedHomeAddressReadingsAndNote) {
    const vcard::ImportResult r = readFixture("contacts-30.vcf");
    EXPECT_EQ(r.cards, 2);
    EXPECT_TRUE(r.unreadable.empty());
    const std::vector<Member> m = membersOf(r);
    ASSERT_EQ(m.size(), 2u);
    // N wins over ORG, and a card to the home has no company line; the home address (the second one)
    // wins over the work address.
    EXPECT_EQ(m[0].name, sj(u"佐藤　一郎\r\n"_s));
    EXPECT_EQ(m[0].addr, sj(u"〒107-0062\r\n東京都港区南青山2-2-2\r\nメゾン青山 3, 301\r\n"_s));
    EXPECT_EQ(m[0].comment, sj(u"さとう　いちろう　090-0000-0000\r\n高校の同級生\r\n2020年から\r\n"_s));
    // No N: the organisation is the name.
    EXPECT_EQ(m[1].name, sj(u"有限会社テスト\r\n"_s));
    EXPECT_EQ(m[1].addr, sj(u"〒541-0053\r\n大阪府中央区本町3-3\r\n"_s));
}

TEST(Vcard, Version4QuotedTypeListAndACardThatNeverEnds) {
    const vcard::ImportResult r = readFixture("contacts-40.vcf");
    EXPECT_EQ(r.cards, 2);
    EXPECT_EQ(r.unreadable, (std::vector<int>{2}));
    const std::vector<Member> m = membersOf(r);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].name, sj(u"伊藤　美咲\r\n"_s));
    EXPECT_EQ(m[0].addr, sj(u"〒180-0006\r\n東京都武蔵野市中町1-1\r\n"_s));
}

TEST(Vcard, ForeignBytesAreNoCardsAndLongFieldsAreCut) {
    EXPECT_EQ(vcard::importCards("not a card\r\n\x81\x40", {}).status, vcard::ImportResult::NoCards);
    const QByteArray longNote =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:a;b\r\nNOTE:" + QByteArray(300, 'x') + "\r\nEND:VCARD\r\n" +
        "BEGIN:VCARD\r\nVERSION:3.0\r\nbroken line\r\nEND:VCARD\r\n" +
        // A card that never ends before the next one begins.
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:c;d\r\n" + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:e;f\r\nEND:VCARD\r\n";
    const vcard::ImportResult r = vcard::importCards(longNote, {false, "2026-12-20"});
    EXPECT_EQ(r.cards, 4);
    EXPECT_EQ(r.members, 2);
    EXPECT_EQ(r.truncated, 1);
    EXPECT_EQ(r.unreadable, (std::vector<int>{2, 3}));
    // Bytes that are not UTF-8 in a value that is UTF-8 by its CHARSET, or by the card's version (4.0),
    // make the card unreadable: they are not read as Shift-JIS. Only a card of an older version that
    // names no character set may hold Shift-JIS.
    const QByteArray sjisName = sj(u"山田;太郎"_s);
    const vcard::ImportResult notUtf8 = vcard::importCards(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN;CHARSET=UTF-8:" + sjisName + "\r\nEND:VCARD\r\n" +
            "BEGIN:VCARD\r\nVERSION:4.0\r\nN:" + sjisName + "\r\nEND:VCARD\r\n" +
            "BEGIN:VCARD\r\nVERSION:4.0\r\nN:a;b\r\nNOTE;CHARSET=utf8:" + sjisName + "\r\nEND:VCARD\r\n" +
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + sjisName + "\r\nEND:VCARD\r\n" +
            // UTF-8 spelt another way, which only Qt's own lookup knows: the same refusal.
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF_8:" + sjisName + "\r\nEND:VCARD\r\n",
        {false, "2026-12-20"});
    EXPECT_EQ(notUtf8.cards, 5);
    EXPECT_EQ(notUtf8.unreadable, (std::vector<int>{1, 2, 3, 5}));
    ASSERT_EQ(notUtf8.members, 1);
    EXPECT_EQ(membersOf(notUtf8)[0].name, sj(u"山田　太郎\r\n"_s));
    // A character Shift-JIS cannot hold becomes the geta mark and is counted.
    const vcard::ImportResult geta = vcard::importCards(
        u"BEGIN:VCARD\nVERSION:4.0\nN:森;鷗外\nEND:VCARD\n"_s.toUtf8(), {false, "2026-12-20"});
    ASSERT_EQ(geta.members, 1);
    EXPECT_EQ(geta.replaced, 1);
    EXPECT_EQ(membersOf(geta)[0].name, sj(u"森　〓外\r\n"_s));
}

TEST(Vcard, CardsPastTheDataFileLimitAreNotRead) {
    QByteArray file;
    for (int i = 0; i <= kMaxRecords; ++i) file += "BEGIN:VCARD\r\nN:a\r\nEND:VCARD\r\n";
    const vcard::ImportResult r = vcard::importCards(file, {false, "2026-12-20"});
    EXPECT_EQ(r.status, vcard::ImportResult::TooMany);
    EXPECT_EQ(r.members, kMaxRecords);
    EXPECT_EQ(r.cards, kMaxRecords) << "the card after the last one read is not counted";
    EXPECT_EQ(r.records.size(), qsizetype(kMaxRecords) * kRecordLength);
}

// A card to the office: ORG (its units joined) on its own line, TITLE before the name, the preferred
// telephone number (else the first that is no fax) beside the readings. A card to the home has neither
// company nor title; one without an address has them, and one whose company cannot be read is kept
// without it.
TEST(Vcard, CompanyTitleAndTelephone) {
    const QByteArray file =
        u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:鈴木;一郎;;;\r\nORG:株式会社さくら物産;営業部\r\n"
        u"TITLE:部長\r\nTEL;TYPE=FAX:03-3211-0001\r\nTEL;TYPE=WORK:03-3211-0000\r\n"
        u"X-PHONETIC-LAST-NAME:すずき\r\nX-PHONETIC-FIRST-NAME:いちろう\r\n"
        u"ADR;TYPE=WORK:;;丸の内1-1-1 丸の内ビル12F;千代田区;東京都;100-0005;日本\r\n"
        u"END:VCARD\r\n"
        u"BEGIN:VCARD\r\nVERSION:4.0\r\nN:高田;誠;;;\r\nORG:高田工務店;工事部;第二課\r\n"
        u"TITLE:課長\r\nTEL;TYPE=cell:090-1111-0000\r\n"
        u"TEL;VALUE=uri;PREF=1;TYPE=\"voice,work\":tel:+81-52-000-0000\r\nEND:VCARD\r\n"
        u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:山本;花;;;\r\nORG:市役所\r\nTITLE:係長\r\n"
        u"TEL;TYPE=HOME:0561-00-0000\r\nADR;TYPE=HOME:;;東松山町1-2;瀬戸市;愛知県;489-0015;\r\n"
        u"NOTE:妹\r\nEND:VCARD\r\n"
        u"BEGIN:VCARD\r\nVERSION:2.1\r\nN:青木;進\r\nORG;CHARSET=X-UNKNOWN-SET:abc\r\nTITLE:所長\r\n"
        u"END:VCARD\r\n"_s.toUtf8();
    const vcard::ImportResult r = vcard::importCards(file, {true, "2026-12-20"});
    ASSERT_EQ(r.members, 4);
    EXPECT_TRUE(r.unreadable.empty()) << "a company that cannot be read is left out, not the card";
    EXPECT_EQ(r.truncated, 0);
    const std::vector<Member> m = membersOf(r);
    EXPECT_EQ(m[0].name, sj(u"株式会社さくら物産　営業部\r\n部長　鈴木　一郎 様\r\n"_s));
    EXPECT_EQ(m[0].addr, sj(u"〒100-0005\r\n東京都千代田区丸の内1-1-1\r\n丸の内ビル12F\r\n"_s));
    EXPECT_EQ(m[0].comment, sj(u"すずき　いちろう　03-3211-0000\r\n"_s));
    EXPECT_EQ(m[1].name, sj(u"高田工務店　工事部　第二課\r\n課長　高田　誠 様\r\n"_s));
    EXPECT_EQ(m[1].addr, "");
    EXPECT_EQ(m[1].comment, "+81-52-000-0000\r\n");
    EXPECT_EQ(m[2].name, sj(u"山本　花 様\r\n"_s));
    EXPECT_EQ(m[2].comment, sj(u"0561-00-0000\r\n妹\r\n"_s));
    EXPECT_EQ(m[3].name, sj(u"所長　青木　進 様\r\n"_s));
}

// Control characters are no text of a record: a NUL, an escape, a delete and the byte the stored form
// uses for its indent code are left out wherever they come (raw, escaped in QUOTED-PRINTABLE, in a
// Shift-JIS value), a tab becomes a blank, and each is counted; a name of nothing else is no name.
TEST(Vcard, ControlCharactersAreLeftOutAndCounted) {
    const QByteArray file =
        QByteArrayLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nul\0Name;Ta\x1bro\r\n") +
        "ADR;TYPE=HOME:;;Street\x7f 1;City;;;\r\n"
        "NOTE:a\tb\x08"
        "3c\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=00=93=63;=89=D4=1B=8E=71\r\n"
        "END:VCARD\r\n" +
        QByteArrayLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:\0\x01;\r\nEND:VCARD\r\n");
    const vcard::ImportResult r = vcard::importCards(file, {false, "2026-12-20"});
    EXPECT_EQ(r.cards, 3);
    EXPECT_EQ(r.empty, std::vector<int>{3});
    const std::vector<Member> m = membersOf(r);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].name, "NulName\x81\x40Taro\r\n");
    EXPECT_EQ(m[0].addr, "CityStreet 1\r\n");
    EXPECT_EQ(m[0].comment, "a b3c\r\n");
    EXPECT_EQ(m[1].name, sj(u"山田　花子\r\n"_s));
    EXPECT_EQ(r.controls, 7);
    for (const Member& each : m)
        for (const QByteArray& field : {each.name, each.addr, each.comment})
            for (const char c : field)
                EXPECT_TRUE(uchar(c) >= 0x20 || c == '\r' || c == '\n') << field.toHex().toStdString();
}
