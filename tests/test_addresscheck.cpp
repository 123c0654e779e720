// The postal dictionary's matching and the check of one address: every kind of problem and every
// matching rule, on a small dictionary of real entries and on the shipped one, and the mended address
// bytes.
#include "postal/core/addresscheck.h"
#include "postal/core/dictionary.h"

#include "platform/core/cp932.h"
#include "testutil.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace kb;
using namespace kb::postal;
using kbtest::sj;
using namespace Qt::StringLiterals;

namespace {

// Lines copied from the shipped dictionary (the Japan Post data), CR LF, CP932.
QByteArray fixtureDictionary() {
    return kbtest::sjLines(
        QStringLiteral(u"001-0010,北海道札幌市北区北十条西\n"
                       u"015-0416,秋田県由利本荘市矢島町坂之下\n"
                       u"020-0891,岩手県紫波郡矢巾町流通センター南\n"
                       u"028-3600,岩手県紫波郡矢巾町\n"
                       u"028-3601,岩手県紫波郡矢巾町高田\n"
                       u"028-3615,岩手県紫波郡矢巾町南矢幅\n"
                       u"060-0810,北海道札幌市北区北十条西\n"
                       u"100-0000,東京都千代田区\n"
                       u"100-0001,東京都千代田区千代田\n"
                       u"100-0013,東京都千代田区霞が関\n"
                       u"100-6001,東京都千代田区霞が関霞が関ビル１階\n"
                       u"100-6002,東京都千代田区霞が関霞が関ビル２階\n"
                       u"100-8901,東京都千代田区霞が関１丁目３－１\n"
                       u"105-0011,東京都港区芝公園\n"
                       u"105-0014,東京都港区芝\n"
                       u"183-0000,東京都府中市\n"
                       u"183-0001,東京都府中市浅間町\n"
                       u"231-0000,神奈川県横浜市中区\n"
                       u"231-0023,神奈川県横浜市中区山下町\n"
                       u"231-8310,神奈川県横浜市中区山下町２番地\n"
                       u"601-0000,京都府京都市南区\n"
                       u"601-1101,京都府京都市左京区広河原\n"
                       u"601-8184,京都府京都市南区上鳥羽南村山町\n"
                       u"722-0431,広島県府中市諸毛町\n"));
}

struct Expect {
    QString address;  // the box form, "\n" for each line end
    Problem problem;
    QString bookCode;
    QStringList suggestions;  // the codes
    QStringList codeDistricts = {};
};

QString boxText(QString text) {
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

QStringList codesOf(const QList<District>& districts) {
    QStringList out;
    for (const District& d : districts) out << d.code;
    return out;
}

QStringList addressesOf(const QList<District>& districts) {
    QStringList out;
    for (const District& d : districts) out << d.address;
    return out;
}

void expectAll(const Dictionary& d, const std::vector<Expect>& cases) {
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const CheckResult r = checkAddress(d, boxText(c.address));
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.bookCode, c.bookCode);
        EXPECT_EQ(codesOf(r.suggestions), c.suggestions);
        EXPECT_EQ(addressesOf(r.codeDistricts), c.codeDistricts);
    }
}

const std::vector<Expect>& kindsAndRules() {
    static const std::vector<Expect> cases = {
        // The four kinds.
        {u"〒100-0014\n東京都千代田区霞が関1-2"_s, Problem::NotFound, u"100-0014"_s, {u"100-0013"_s}},
        {u"〒999-9999\n大阪のどこか"_s, Problem::NotFound, u"999-9999"_s, {}},
        {u" 〒1050-011\n東京都港区芝公園4"_s, Problem::NotFound, u"〒1050-011"_s, {u"105-0011"_s}},
        {u"〒\n東京都港区芝公園4"_s, Problem::NotFound, u"〒"_s, {u"105-0011"_s}},
        {u"〒105-0014\n東京都港区芝公園4-2-8"_s,
         Problem::Mismatch,
         u"105-0014"_s,
         {u"105-0011"_s},
         {u"東京都港区芝"_s}},
        {u"〒100-0001\n神奈川県横浜市中区山下町1"_s,
         Problem::Mismatch,
         u"100-0001"_s,
         {u"231-0023"_s},
         {u"東京都千代田区千代田"_s}},
        {u"〒100-0000\n東京都千代田区霞が関1-1"_s, Problem::MoreDetailed, u"100-0000"_s, {u"100-0013"_s}},
        {u"〒028-3600\n岩手県紫波郡矢巾町高田"_s, Problem::MoreDetailed, u"028-3600"_s, {u"028-3601"_s}},
        // A city code ending in 0000 whose districts' codes do not follow it in the file.
        {u"〒601-0000\n京都府京都市南区上鳥羽南村山町1"_s,
         Problem::MoreDetailed,
         u"601-0000"_s,
         {u"601-8184"_s}},
        {u"東京都千代田区霞が関1-1"_s, Problem::Missing, QString(), {u"100-0013"_s}},
        // No problem: the right code, a whole city's code for an address without a district of its own,
        // a business's own code, either code of a district split by block numbers, no code and a
        // district of several codes, no code and no district.
        {u"〒100-0013\n東京都千代田区霞が関1-2-3"_s, Problem::None, u"100-0013"_s, {u"100-0013"_s}},
        {u"〒100-0000\n東京都千代田区"_s, Problem::None, u"100-0000"_s, {u"100-0000"_s}},
        {u"〒100-8901\n東京都千代田区霞が関1-3-1"_s, Problem::None, u"100-8901"_s, {u"100-0013"_s}},
        {u"〒060-0810\n北海道札幌市北区北十条西3丁目"_s,
         Problem::None,
         u"060-0810"_s,
         {u"001-0010"_s, u"060-0810"_s}},
        {u"北海道札幌市北区北十条西3丁目"_s, Problem::None, QString(), {u"001-0010"_s, u"060-0810"_s}},
        {u"大阪のどこか"_s, Problem::None, QString(), {}},
        {QString(), Problem::None, QString(), {}},
        // A floor of a tall building has its own code; the district's code is no longer enough.
        {u"〒100-0013\n東京都千代田区霞が関霞が関ビル2階"_s,
         Problem::Mismatch,
         u"100-0013"_s,
         {u"100-6001"_s, u"100-6002"_s},
         {u"東京都千代田区霞が関"_s}},
        // Matching: widths, blanks and line breaks; ケ / ヶ / が; 之 / の; 大字 and 字; no prefecture;
        // no 郡; the prefecture, when named, must be the district's.
        {u"〒１００－００１３\n東京都千代田区霞ヶ関３丁目"_s, Problem::None, u"100-0013"_s, {u"100-0013"_s}},
        {u"〒1000013\n 東京都　千代田区\n霞ケ関"_s, Problem::None, u"100-0013"_s, {u"100-0013"_s}},
        {u"岩手県紫波郡矢巾町流通ｾﾝﾀｰ南1-2"_s, Problem::Missing, QString(), {u"020-0891"_s}},
        {u"秋田県由利本荘市矢島町坂の下１２"_s, Problem::Missing, QString(), {u"015-0416"_s}},
        {u"岩手県紫波郡矢巾町大字南矢幅第13地割"_s, Problem::Missing, QString(), {u"028-3615"_s}},
        {u"〒028-3615\n岩手県紫波郡矢巾町字南矢幅"_s, Problem::None, u"028-3615"_s, {u"028-3615"_s}},
        {u"横浜市中区山下町1"_s, Problem::Missing, QString(), {u"231-0023"_s}},
        {u"〒231-0023\n横浜市中区山下町1"_s, Problem::None, u"231-0023"_s, {u"231-0023"_s}},
        {u"岩手県矢巾町南矢幅5"_s, Problem::Missing, QString(), {u"028-3615"_s}},
        {u"矢巾町南矢幅5"_s, Problem::Missing, QString(), {u"028-3615"_s}},
        {u"〒183-0001\n広島県府中市浅間町1"_s,
         Problem::Mismatch,
         u"183-0001"_s,
         {},
         {u"東京都府中市浅間町"_s}},
    };
    return cases;
}

// Lines of the shipped dictionary around Kyoto's street addresses and the businesses' own codes, with
// their neighbours elsewhere: districts named like Kyoto's direction words (東入船, 東側町), a business
// whose street part comes before its block numbers (牛川町字松下), districts named with numbers after a
// town as a whole (長沼町１区), and the floors of a building whose name holds a number.
QByteArray streetDictionary() {
    return kbtest::sjLines(
        QStringLiteral(u"069-1300,北海道夕張郡長沼町\n"
                       u"069-1301,北海道夕張郡長沼町１区\n"
                       u"069-1302,北海道夕張郡長沼町２区\n"
                       u"440-0006,愛知県豊橋市牛川町\n"
                       u"440-8511,愛知県豊橋市牛川町字松下２０－１\n"
                       u"441-1383,愛知県新城市東入船\n"
                       u"600-0000,京都府京都市下京区\n"
                       u"600-8008,京都府京都市下京区長刀鉾町\n"
                       u"600-8324,京都府京都市下京区東側町\n"
                       u"600-8351,京都府京都市下京区富永町\n"
                       u"600-8544,京都府京都市下京区高辻通堀川富永町６９２番地アスティルビル６Ｆ\n"
                       u"600-8688,京都府京都市下京区四条通烏丸東入長刀鉾町２０番地\n"
                       u"602-0000,京都府京都市上京区\n"
                       u"602-0898,京都府京都市上京区相国寺門前町\n"
                       u"602-8014,京都府京都市上京区勘解由小路町\n"
                       u"604-0000,京都府京都市中京区\n"
                       u"604-0051,京都府京都市中京区二条油小路町\n"
                       u"604-0845,京都府京都市中京区二条殿町\n"
                       u"604-8502,京都府京都市中京区堀川通二条城前二条油小路町２８４\n"
                       u"604-8505,京都府京都市中京区河原町通四条上ル\n"
                       u"980-0021,宮城県仙台市青葉区中央\n"
                       u"980-6001,宮城県仙台市青葉区中央ＳＳ３０住友生命仙台中央ビル１階\n"
                       u"980-6002,宮城県仙台市青葉区中央ＳＳ３０住友生命仙台中央ビル２階\n"));
}

const std::vector<Expect>& streetCases() {
    static const std::vector<Expect> cases = {
        // The street form leads to the district: the right code fits, a missing or wrong one is mended
        // to the district's, never to the ward's or the business's.
        {u"〒602-8014\n京都市上京区室町通下長者町下る勘解由小路町"_s,
         Problem::None,
         u"602-8014"_s,
         {u"602-8014"_s}},
        {u"〒602-0898\n京都市上京区室町通下長者町下る勘解由小路町"_s,
         Problem::Mismatch,
         u"602-0898"_s,
         {u"602-8014"_s},
         {u"京都府京都市上京区相国寺門前町"_s}},
        {u"〒604-0845\n京都府京都市中京区烏丸通御池上る二条殿町545"_s,
         Problem::None,
         u"604-0845"_s,
         {u"604-0845"_s}},
        {u"〒604-0000\n京都市中京区烏丸通御池上る二条殿町545"_s,
         Problem::MoreDetailed,
         u"604-0000"_s,
         {u"604-0845"_s}},
        {u"〒600-8008\n京都市下京区四条通烏丸東入長刀鉾町"_s, Problem::None, u"600-8008"_s, {u"600-8008"_s}},
        {u"京都市下京区四条通烏丸東入長刀鉾町20番地"_s, Problem::Missing, QString(), {u"600-8008"_s}},
        {u"〒600-8688\n京都市下京区四条通烏丸東入長刀鉾町20番地"_s,
         Problem::None,
         u"600-8688"_s,
         {u"600-8008"_s}},
        // 通 left out, two directions (the district follows the last), a district named 東側町.
        {u"京都市中京区烏丸御池上ル二条殿町"_s, Problem::Missing, QString(), {u"604-0845"_s}},
        {u"京都市下京区四条通烏丸東入ル一筋目下る長刀鉾町"_s, Problem::Missing, QString(), {u"600-8008"_s}},
        {u"京都市下京区烏丸通四条下る東側町"_s, Problem::Missing, QString(), {u"600-8324"_s}},
        // Streets without a direction word: the district named right after them, not a business there.
        {u"京都市下京区高辻通堀川富永町692"_s, Problem::Missing, QString(), {u"600-8351"_s}},
        {u"〒600-8351\n京都市下京区高辻通堀川富永町692"_s, Problem::None, u"600-8351"_s, {u"600-8351"_s}},
        {u"京都市中京区堀川通二条城前二条油小路町284"_s, Problem::Missing, QString(), {u"604-0051"_s}},
        // Nothing after the last direction, or streets and no district: the ward, as before.
        {u"〒604-0000\n京都市中京区河原町通四条上ル"_s, Problem::None, u"604-0000"_s, {u"604-0000"_s}},
        {u"京都市中京区烏丸通御池上る"_s, Problem::Missing, QString(), {u"604-0000"_s}},
        // Elsewhere the direction words are part of names, and a business's street part is not offered.
        {u"愛知県新城市東入船12"_s, Problem::Missing, QString(), {u"441-1383"_s}},
        {u"豊橋市牛川町字松下20-1"_s, Problem::Missing, QString(), {u"440-0006"_s}},
        {u"〒440-0006\n豊橋市牛川町字松下20-1"_s, Problem::None, u"440-0006"_s, {u"440-0006"_s}},
        // Districts named with numbers come before the town as a whole; the town alone keeps its code.
        {u"長沼町2区"_s, Problem::None, QString(), {u"069-1301"_s, u"069-1302"_s}},
        {u"北海道夕張郡長沼町"_s, Problem::Missing, QString(), {u"069-1300"_s}},
        // Floors stay the building's codes though its name holds a number.
        {u"仙台市青葉区中央SS30住友生命仙台中央ビル2階"_s,
         Problem::None,
         QString(),
         {u"980-6001"_s, u"980-6002"_s}},
    };
    return cases;
}

}  // namespace

TEST(PostalDictionary, KeepsEveryLineAsItStands) {
    const QByteArray bytes =
        sj(QStringLiteral(u"100-0013,東京都千代田区霞が関\r\nno comma\n\r\n105-0011,芝公園"));
    const Dictionary d(bytes);
    ASSERT_EQ(d.lineCount(), 4);
    EXPECT_EQ(d.line(0), sj(QStringLiteral(u"100-0013,東京都千代田区霞が関")));
    EXPECT_EQ(d.line(1), "no comma");
    EXPECT_EQ(d.line(2), "");
    EXPECT_EQ(d.line(3), sj(QStringLiteral(u"105-0011,芝公園")));
    EXPECT_EQ(d.entries().size(), 2u) << "a line without a code and a comma is no district";
    ASSERT_EQ(d.ofCode(1050011).size(), 1u);
    EXPECT_EQ(d.address(d.ofCode(1050011).front()), QStringLiteral(u"芝公園"));
    EXPECT_TRUE(d.ofCode(1050012).empty());
}

TEST(PostalDictionary, DamagedBytesNeverBreakTheLines) {
    // A lone lead byte before a line end, a line of 0xFF bytes, a very long line, no final line end.
    QByteArray bytes = sj(QStringLiteral(u"100-0013,霞")) + "\x81\r\n" + QByteArray(40, '\xFF') + "\r\n";
    bytes += "105-0011," + QByteArray(100000, 'A') + "\r\n100-0001," + sj(QStringLiteral(u"千代田"));
    const Dictionary d(bytes);
    EXPECT_EQ(d.lineCount(), 4);
    EXPECT_EQ(d.entries().size(), 3u);
    EXPECT_EQ(checkAddress(d, QStringLiteral(u"〒100-0001\r\n千代田1")).problem, Problem::None);
}

// Which files are empty or damaged, as the list and the check tell the user: stray lines among
// districts are no damage; another format, another encoding, undecodable bytes or zero bytes are.
TEST(PostalDictionary, AnEmptyOrDamagedFileIsToldFromASoundOne) {
    using H = DictionaryHealth;
    const QByteArray two = sj(u"100-0001,東京都千代田区千代田\r\n1000013 , 東京都千代田区霞が関\r\n"_s);
    const struct {
        const char* what;
        QByteArray bytes;
        H::State state;
        int lines, districts, utf8Lines;
    } cases[] = {
        {"nothing", QByteArray(), H::Empty, 0, 0, 0},
        {"blank lines", sj(u"\r\n  \r\n\t　\n\r\n"_s), H::Empty, 0, 0, 0},
        {"districts", two, H::Sound, 2, 2, 0},
        {"a comment and a cut last line among three districts",
         sj(u"; 住所録用\r\n"_s) + two + sj(u"105-0011,東京都港区芝公園\r\n105-00"_s), H::Sound, 5, 3, 0},
        {"half not districts", two + "no comma\r\n100-0002,\r\n", H::Damaged, 4, 2, 0},
        {"Japan Post's CSV under the name",
         sj(u"13101,\"100  \",\"1000001\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾁﾖﾀﾞ\",\"東京都\",\"千代田区\",\"千代田\"\r\n"_s),
         H::Damaged, 1, 0, 0},
        {"saved in UTF-8", u"100-0001,東京都千代田区千代田\r\n100-0013,東京都千代田区霞が関\r\n"_s.toUtf8(),
         H::Damaged, 2, 0, 2},
        {"bytes CP932 does not have", two + "100-0003,\xFF\xFE\xFD\r\n100-0004," + sj(u"霞"_s) + "\x81\r\n",
         H::Damaged, 4, 2, 0},
        {"zero bytes after the districts", two + QByteArray(4096, '\0'), H::Damaged, 3, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const H h = dictionaryHealth(c.bytes);
        EXPECT_EQ(h.state, c.state);
        EXPECT_EQ(h.lines, c.lines);
        EXPECT_EQ(h.districts, c.districts);
        EXPECT_EQ(h.utf8Lines, c.utf8Lines);
    }
    EXPECT_EQ(dictionaryProblem(dictionaryHealth(two), u"/x/yubin.dat"_s), QString());
    EXPECT_EQ(dictionaryProblem(dictionaryHealth({}), u"/x/yubin.dat"_s),
              u"郵便番号データが空です:\r\n/x/yubin.dat"_s);
    EXPECT_EQ(dictionaryProblem(dictionaryHealth(cases[6].bytes), u"/x/yubin.dat"_s),
              u"郵便番号データが壊れています:\r\n/x/"
              u"yubin.dat\r\n2行のうち2行が「郵便番号,住所」の行ではありません．\r\n"
              u"2行はShift-JISでなくUTF-8で書かれています．"_s);
}

TEST(PostalMatching, FoldsWidthsBlanksAndSpellings) {
    EXPECT_EQ(fold(u"１２３ＡＢｃ　a\r\n b"), QStringLiteral("123ABCAB"));
    EXPECT_EQ(fold(u"ｶｽﾐｶﾞｾｷﾊﾟｰｸ"), QStringLiteral(u"カスミガセキパーク"));
    EXPECT_EQ(fold(u"霞が関"), fold(u"霞ヶ関"));
    EXPECT_EQ(fold(u"霞ケ関"), fold(u"霞ヶ関"));
    EXPECT_EQ(fold(u"坂之下"), fold(u"坂の下"));
    int pref = -1;
    EXPECT_EQ(districtKey(u"神奈川県横浜市中区", &pref), QStringLiteral(u"横浜市中区"));
    EXPECT_EQ(pref, 14);
    EXPECT_EQ(districtKey(u"横浜市中区", &pref), QStringLiteral(u"横浜市中区"));
    EXPECT_EQ(pref, 0);
    EXPECT_EQ(districtKey(u"岩手県紫波郡矢巾町大字南矢幅", &pref), QStringLiteral(u"矢巾町南矢幅"));
    EXPECT_EQ(pref, 3);
    EXPECT_EQ(districtKey(u"福島県郡山市"), QStringLiteral(u"郡山市")) << "a city whose name begins with 郡";
    // Every prefecture, numbered by its code.
    const char16_t* const prefectures[] = {
        u"北海道", u"青森県", u"岩手県", u"宮城県", u"秋田県", u"山形県",   u"福島県", u"茨城県",
        u"栃木県", u"群馬県", u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県",
        u"石川県", u"福井県", u"山梨県", u"長野県", u"岐阜県", u"静岡県",   u"愛知県", u"三重県",
        u"滋賀県", u"京都府", u"大阪府", u"兵庫県", u"奈良県", u"和歌山県", u"鳥取県", u"島根県",
        u"岡山県", u"広島県", u"山口県", u"徳島県", u"香川県", u"愛媛県",   u"高知県", u"福岡県",
        u"佐賀県", u"長崎県", u"熊本県", u"大分県", u"宮崎県", u"鹿児島県", u"沖縄県"};
    for (int i = 0; i < 47; ++i) {
        const QString name = QString::fromUtf16(prefectures[i]);
        pref = -1;
        EXPECT_EQ(districtKey(name + QStringLiteral(u"中央市"), &pref), QStringLiteral(u"中央市"))
            << name.toStdString();
        EXPECT_EQ(pref, i + 1) << name.toStdString();
    }
}

TEST(PostalCheck, KindsAndMatchingRulesOnTheFixture) {
    const Dictionary d(fixtureDictionary());
    expectAll(d, kindsAndRules());
}

TEST(PostalCheck, KyotoStreetAddressesAndBusinessCodesOnTheFixture) {
    const Dictionary d(streetDictionary());
    expectAll(d, streetCases());
}

TEST(PostalCheck, EverySpellingOfTheDirectionWords) {
    const Dictionary d(streetDictionary());
    const char16_t* const spellings[] = {u"上る",   u"下る",   u"上ル", u"下ル",  u"上がる", u"下がる",
                                         u"上ガル", u"下ガル", u"東入", u"西入",  u"東入ル", u"西入ル",
                                         u"東入る", u"西入る", u"南入", u"北入",  u"南入ル", u"北入ル",
                                         u"南入る", u"北入る", u"上ﾙ",  u"東入ﾙ", u"上ｶﾞﾙ",  u"下ｶﾞﾙ"};
    for (const char16_t* word : spellings) {
        const QString street = u"京都市中京区烏丸通御池"_s + QString::fromUtf16(word) + u"二条殿町545"_s;
        SCOPED_TRACE(street.toStdString());
        const CheckResult right = checkAddress(d, u"〒604-0845\r\n"_s + street);
        EXPECT_EQ(right.problem, Problem::None);
        const CheckResult none = checkAddress(d, street);
        EXPECT_EQ(none.problem, Problem::Missing);
        EXPECT_EQ(none.mendCode(), u"604-0845"_s);
    }
}

TEST(PostalCheck, TheProblemMessages) {
    EXPECT_EQ(problemText(Problem::NotFound), QStringLiteral(u"郵便番号がありません"));
    EXPECT_EQ(problemText(Problem::Mismatch), QStringLiteral(u"住所と郵便番号が合いません"));
    EXPECT_EQ(problemText(Problem::MoreDetailed), QStringLiteral(u"より詳しい郵便番号があります"));
    EXPECT_EQ(problemText(Problem::Missing), QStringLiteral(u"郵便番号が未入力です"));
    EXPECT_EQ(problemText(Problem::None), QString());
}

TEST(PostalCheck, TheShippedDictionary) {
    QFile f(QStringLiteral(KB_SHIPPED_YUBIN));
    if (!f.open(QIODevice::ReadOnly))
        KB_NO_SHIPPED_DICTIONARY("no yubin.dat was built (the set-up could not fetch the data set)");
    const QByteArray bytes = f.readAll();
    const DictionaryHealth health = dictionaryHealth(bytes);
    EXPECT_EQ(health.state, DictionaryHealth::Sound);
    EXPECT_EQ(health.districts, health.lines) << "every line a district";
    const Dictionary d(bytes);
    ASSERT_GT(d.entries().size(), 100000u);
    expectAll(
        d, {
               {u"〒100-0013\n東京都千代田区霞ヶ関1-2-3"_s, Problem::None, u"100-0013"_s, {u"100-0013"_s}},
               {u"東京都千代田区霞ヶ関1-2-3"_s, Problem::Missing, QString(), {u"100-0013"_s}},
               {u"〒100-0000\n東京都千代田区霞が関3丁目"_s,
                Problem::MoreDetailed,
                u"100-0000"_s,
                {u"100-0013"_s}},
               {u"〒601-0000\n京都府京都市南区上鳥羽南村山町1"_s,
                Problem::MoreDetailed,
                u"601-0000"_s,
                {u"601-8184"_s}},
               {u"〒100-0031\n東京都千代田区霞が関1-1"_s, Problem::NotFound, u"100-0031"_s, {u"100-0013"_s}},
               {u"〒105-0014\n東京都港区芝公園4-2-8"_s,
                Problem::Mismatch,
                u"105-0014"_s,
                {u"105-0011"_s},
                {u"東京都港区芝"_s}},
               {u"岩手県紫波郡矢巾町大字南矢幅第13地割123"_s, Problem::Missing, QString(), {u"028-3615"_s}},
               {u"〒028-3615\n岩手県矢巾町大字南矢幅"_s, Problem::None, u"028-3615"_s, {u"028-3615"_s}},
               {u"横浜市中区山下町1"_s, Problem::Missing, QString(), {u"231-0023"_s}},
               {u"〒231-0023\n横浜市中区山下町1"_s, Problem::None, u"231-0023"_s, {u"231-0023"_s}},
               {u"秋田県由利本荘市矢島町坂の下"_s, Problem::Missing, QString(), {u"015-0416"_s}},
               {u"北海道札幌市北区北十条西3丁目"_s, Problem::None, QString(), {u"001-0010"_s, u"060-0810"_s}},
           });
}

TEST(PostalCheck, KyotoStreetAddressesOnTheShippedDictionary) {
    QFile f(QStringLiteral(KB_SHIPPED_YUBIN));
    if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the set-up could not build yubin.dat";
    const Dictionary d(f.readAll());
    ASSERT_GT(d.entries().size(), 100000u);
    expectAll(
        d, {
               {u"〒602-8014\n京都府京都市上京区室町通下長者町下る勘解由小路町"_s,
                Problem::None,
                u"602-8014"_s,
                {u"602-8014"_s}},
               // 602-0898 is 相国寺門前町's code: the mend is the district's, not the ward's.
               {u"〒602-0898\n京都府京都市上京区室町通下長者町下る勘解由小路町"_s,
                Problem::Mismatch,
                u"602-0898"_s,
                {u"602-8014"_s},
                {u"京都府京都市上京区相国寺門前町"_s}},
               {u"〒604-0845\n京都市中京区烏丸通御池上る二条殿町545"_s,
                Problem::None,
                u"604-0845"_s,
                {u"604-0845"_s}},
               {u"〒600-8008\n京都市下京区四条通烏丸東入ル長刀鉾町20"_s,
                Problem::None,
                u"600-8008"_s,
                {u"600-8008"_s}},
               {u"〒600-8001\n京都市下京区四条通烏丸東入ル長刀鉾町20"_s,
                Problem::Mismatch,
                u"600-8001"_s,
                {u"600-8008"_s},
                {u"京都府京都市下京区真町"_s}},
               {u"京都市下京区四条通烏丸東入長刀鉾町20番地"_s, Problem::Missing, QString(), {u"600-8008"_s}},
               {u"豊橋市牛川町字松下20-1"_s, Problem::None, QString(), {u"440-0006"_s, u"440-0016"_s}},
           });

    // Every district of Kyoto's wards, written in the street form with its code, fits it; without the
    // code it is among the suggestions, and neither the ward's code nor a business's (an address with
    // block numbers or streets) is.
    const QRegularExpression businessLike(u"[0-9０-９]|通|上る|下る|上ル|下ル|入"_s);
    int districts = 0;
    for (const Dictionary::Entry& e : d.entries()) {
        const QString address = d.address(e);
        static const QString city = u"京都府京都市"_s;
        const qsizetype ward = address.indexOf(u'区');
        if (!address.startsWith(city) || e.wholeCity || address.contains(businessLike) || ward < 0 ||
            ward + 1 == address.size())
            continue;
        ++districts;
        const QString code = Dictionary::codeText(e.code);
        const QString street = address.left(ward + 1) + u"烏丸通御池上る"_s + address.mid(ward + 1) + u"1"_s;
        SCOPED_TRACE((code + u' ' + street).toStdString());
        EXPECT_EQ(checkAddress(d, u"〒"_s + code + u"\r\n"_s + street).problem, Problem::None);
        const CheckResult none = checkAddress(d, street);
        EXPECT_TRUE(codesOf(none.suggestions).contains(code));
        for (const District& s : none.suggestions) {
            EXPECT_FALSE(s.code.endsWith(u"0000"_s)) << s.code.toStdString();
            EXPECT_FALSE(s.address.contains(businessLike)) << s.address.toStdString();
        }
    }
    EXPECT_GT(districts, 4000);
}

TEST(PostalCheck, MendedAddressBytes) {
    const struct {
        QByteArray stored;
        QByteArray mended;
    } cases[] = {
        {sj(u"〒105-0014\r\n東京都港区芝公園4-2-8"_s), sj(u"〒105-0011\r\n東京都港区芝公園4-2-8"_s)},
        {sj(u"１０５００１４\r\n東京都港区\r\n芝公園"_s), sj(u"〒105-0011\r\n東京都港区\r\n芝公園"_s)},
        {"\x08"
         "5" +
             sj(u"〒 105 0014\r\n\x08"
                "2港区"_s),
         "\x08"
         "5" +
             sj(u"〒105-0011\r\n\x08"
                "2港区"_s)},
        {sj(u"東京都港区芝公園\r\n"_s), sj(u"〒105-0011\r\n東京都港区芝公園\r\n"_s)},
        {sj(u"〒105\r\n東京都港区芝公園"_s), sj(u"〒105-0011\r\n東京都港区芝公園"_s)},
        {sj(u"〒1050-014\r\n東京都港区芝公園"_s), sj(u"〒105-0011\r\n東京都港区芝公園"_s)},
        {sj(u"〒105-0014 東京都港区芝公園"_s), sj(u"〒105-0011\r\n〒105-0014 東京都港区芝公園"_s)},
        {QByteArray(), sj(u"〒105-0011"_s)},
        {"   ", sj(u"〒105-0011"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toHex(' ').toStdString());
        EXPECT_EQ(mendedAddress(c.stored, QStringLiteral("105-0011")), c.mended);
    }
}
