// The automatic card layout's text rules, without a printer: an address line broken between its parts,
// names and their titles, kanji numerals of the 十・百 form and the two-digit runs set side by side.
#include "layout/addressparts.h"
#include "layout/cardlayout.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kb::autolayout;
using namespace Qt::StringLiterals;

namespace {

// Each case pairs one typed line with the parts expected, and a list of one part means no break.
// In 神田1-2-3千代田ハイツ101号室 the break falls after the 3, while the digits of 101 inside the building
// name cause none. A full-width space at the break belongs to neither part, and blanks around the
// whole line are trimmed.
TEST(AddressParts, ALineBreaksOnlyBeforeTheBuildingAfterTheBlockNumber) {
    const struct {
        QString line;
        QStringList parts;
    } cases[] = {
        {u"東京都千代田区神田1-2-3千代田ハイツ101号室"_s,
         {u"東京都千代田区神田1-2-3"_s, u"千代田ハイツ101号室"_s}},
        // A kanji numeral straight after the digits is the building's first character, not a number.
        {u"東京都千代田区千代田1-1千代田ハイツ101号室"_s,
         {u"東京都千代田区千代田1-1"_s, u"千代田ハイツ101号室"_s}},
        {u"大阪府大阪市北区梅田1丁目2番3号梅田スカイハイツ805"_s,
         {u"大阪府大阪市北区梅田1丁目2番3号"_s, u"梅田スカイハイツ805"_s}},
        {u"東京都港区芝公園４－２－８　東京タワー"_s, {u"東京都港区芝公園４－２－８"_s, u"東京タワー"_s}},
        {u"東京都港区芝公園四丁目二番八号東京タワー"_s,
         {u"東京都港区芝公園四丁目二番八号"_s, u"東京タワー"_s}},
        {u"港区芝公園四丁目二番八"_s, {u"港区芝公園四丁目二番八"_s}},
        {u"京都府京都市中京区烏丸通二条下ル二条殿町538番地ABCビル3F"_s,
         {u"京都府京都市中京区烏丸通二条下ル二条殿町538番地"_s, u"ABCビル3F"_s}},
        // Kanji numerals that are words, a 条 that goes on, a number at the end: one part.
        {u"東京都千代田区三番町5-2"_s, {u"東京都千代田区三番町5-2"_s}},
        {u"東京都八王子市元本郷町3-24-1"_s, {u"東京都八王子市元本郷町3-24-1"_s}},
        {u"北海道札幌市中央区北1条西2丁目1番地"_s, {u"北海道札幌市中央区北1条西2丁目1番地"_s}},
        {u"東京都新宿区西新宿12-34"_s, {u"東京都新宿区西新宿12-34"_s}},
        {u"  沖縄県那覇市  "_s, {u"沖縄県那覇市"_s}},
    };
    for (const auto& c : cases) EXPECT_EQ(addressParts(c.line), c.parts) << c.line.toStdString();
    // Lines the user typed are kept as given; only a single line is broken.
    EXPECT_EQ(addressColumns({u"東京都港区1-2"_s, u"ABCビル"_s}),
              (QStringList{u"東京都港区1-2"_s, u"ABCビル"_s}));
    EXPECT_EQ(addressColumns({u"港区1-2ABCビル"_s}), (QStringList{u"港区1-2"_s, u"ABCビル"_s}));
    // The empty line between the two CRLFs and the one after the last CRLF yield no entries, and
    // both the full-width and the plain blank around 東京都 are trimmed.
    EXPECT_EQ(typedLines(u"〒100\r\n\r\n　東京都 \r\n"_s), (QStringList{u"〒100"_s, u"東京都"_s}));
}

TEST(SplitName, TitlesAreKeptOrAddedAndTheGivenNameFound) {
    const struct {
        QString line;
        bool honorific;
        QString name, title;
        qsizetype given;
    } cases[] = {
        {u"山田　太郎"_s, true, u"山田　太郎"_s, u"様"_s, 3},
        {u"山田 太郎"_s, true, u"山田 太郎"_s, u"様"_s, 3},
        {u"山田　　 太郎"_s, true, u"山田　太郎"_s, u"様"_s, 3},
        {u"山田　太郎　様"_s, true, u"山田　太郎"_s, u"様"_s, 3},
        {u"山田太郎様"_s, false, u"山田太郎"_s, u"様"_s, -1},
        {u"山田　太郎"_s, false, u"山田　太郎"_s, QString(), 3},
        {u"株式会社山田商事　御中"_s, true, u"株式会社山田商事"_s, u"御中"_s, -1},
        {u"鈴木先生"_s, true, u"鈴木"_s, u"先生"_s, -1},
        {u"ゆうちゃん"_s, true, u"ゆう"_s, u"ちゃん"_s, -1},
        {u"会員各位"_s, true, u"会員"_s, u"各位"_s, -1},
        {u"山田殿"_s, true, u"山田"_s, u"殿"_s, -1},
        {u"花子"_s, true, u"花子"_s, u"様"_s, -1},
    };
    for (const auto& c : cases) {
        const NameLine n = splitName(c.line, c.honorific);
        EXPECT_EQ(n.name, c.name) << c.line.toStdString();
        EXPECT_EQ(n.title, c.title) << c.line.toStdString();
        EXPECT_EQ(n.given, c.given) << c.line.toStdString();
    }
}

// A run of up to four digits takes the tens form, so 105 gives 百五, but five digits or a run after
// 〒 or TEL are spelled digit by digit, so 〒105 gives 一〇五. A hyphen following a number becomes ー
// even across a line break, while the one after the letters of ABC-1 stays.
TEST(KanjiTens, NumbersInTheTensFormAndCodesDigitByDigit) {
    const struct {
        QString in, out;
    } cases[] = {
        {u"10"_s, u"十"_s},
        {u"14"_s, u"十四"_s},
        {u"20"_s, u"二十"_s},
        {u"105"_s, u"百五"_s},
        {u"1000"_s, u"千"_s},
        {u"9999"_s, u"九千九百九十九"_s},
        {u"0"_s, u"〇"_s},
        {u"西新宿１２－３４"_s, u"西新宿十二ー三十四"_s},
        {u"千代田ハイツ１０１号室"_s, u"千代田ハイツ百一号室"_s},
        {u"12345"_s, u"一二三四五"_s},
        {u"〒105-0011"_s, u"〒一〇五ー〇〇一一"_s},
        {u"〒 １０５"_s, u"〒 一〇五"_s},
        {u"TEL 03-1234-5678"_s, u"TEL 〇三ー一二三四ー五六七八"_s},
        {u"ABC-1"_s, u"ABC-一"_s},
        {u"１２－\r\n３４"_s, u"十二ー\r\n三十四"_s},
        {u"１２\r\n－３４"_s, u"十二\r\nー三十四"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(kanjiTens(c.in), c.out) << c.in.toStdString();
}

// The text is cut into 西新宿, 12, -, 34 and 番地５号１２３. Paired digits come back half-width, whereas
// runs of one or three digits keep their full width and stay in the surrounding text.
TEST(ColumnPieces, ExactlyTwoDigitsStandSideBySide) {
    const auto pieces = columnPieces(u"西新宿１２-３４番地５号１２３"_s, true);
    // A fatal check, since the lines below index the pieces directly.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].text, u"西新宿");
    EXPECT_FALSE(pieces[0].pair);
    EXPECT_EQ(pieces[1].text, u"12");
    EXPECT_TRUE(pieces[1].pair);
    EXPECT_EQ(pieces[2].text, u"-");
    EXPECT_EQ(pieces[3].text, u"34");
    EXPECT_TRUE(pieces[3].pair);
    EXPECT_EQ(pieces[4].text, u"番地５号１２３");
    EXPECT_FALSE(pieces[4].pair);
    // With pairing off the same two digits are neither cut out nor narrowed.
    const auto off = columnPieces(u"西新宿１２"_s, false);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].text, u"西新宿１２");
}

// How far apart two rectangles are (0 when they touch or overlap).
double gap(const QRectF& a, const QRectF& b) {
    // Each difference is negative where the rectangles overlap on that axis, hence the 0.0 floor.
    // For a diagonal offset the result is the larger axis distance, not the straight line: 30
    // across and 40 down gives 40.
    return std::max(
        {a.left() - b.right(), b.left() - a.right(), a.top() - b.bottom(), b.top() - a.bottom(), 0.0});
}

TEST(LayoutCard, BlocksStayThreeMillimetresApartAndInsideTheCard) {
    const FixedMetrics fixed;
    const CardFaces faces{u"IPAMincho"_s, u"IPAMincho"_s, u"IPAMincho"_s, 12, 9};
    const QStringList sender{u"東京都渋谷区神宮前５-６-７"_s, u"コーポ神宮２０１"_s, u"鈴木　一郎"_s};
    const CardText cards[] = {
        {{u"東京都千代田区神田１-２-３"_s, u"千代田ハイツ１０１号室"_s},
         {u"山田　太郎"_s, u"花子"_s, u"次郎"_s},
         sender},
        {{u"大阪府"_s, u"大阪市北区"_s, u"梅田１-２-３"_s, u"梅田スカイハイツ８０５"_s},
         {u"長谷川　左衛門之助"_s, u"鈴木　花子"_s, u"佐藤　一郎"_s, u"高橋　次郎"_s},
         sender},
        {{u"北海道札幌市中央区北一条西二十丁目大通公園前交差点北側横断歩道渡った所の角"_s},
         {u"森　一"_s},
         sender},
        {{u"東京都"_s},
         {u"株式会社山田商事　御中"_s},
         {u"東京都渋谷区神宮前五丁目六番七号神宮前グランドハイツ南棟二十一階"_s, u"鈴木"_s}},
    };
    // QRectF takes a width and height, so the height loses both the addressee's top margin and the
    // bottom edge margin.
    const QRectF card(kEdgeMm * kTwipsPerMm, kAddresseeTopMm * kTwipsPerMm,
                      kCardWidth - 2 * kEdgeMm * kTwipsPerMm,
                      kCardHeight - (kAddresseeTopMm + kEdgeMm) * kTwipsPerMm);
    for (const bool vertical : {true, false}) {
        for (const CardText& text : cards) {
            SCOPED_TRACE((text.name.front() + (vertical ? u" vertical"_s : u" horizontal"_s)).toStdString());
            LayoutOptions options;
            options.vertical = vertical;
            const CardLayoutResult r = layoutCard(text, faces, options, fixed);
            // Starting b after a compares each pair of blocks once: 0-1, 0-2 and 1-2.
            for (int a = 0; a < 3; ++a) {
                ASSERT_FALSE(r.rects[size_t(a)].isEmpty()) << a;
                // Shrinking the block by 0.01 twip a side keeps floating-point rounding on a
                // shared edge from failing the test; the gap check allows the same slack.
                EXPECT_TRUE(card.contains(r.rects[size_t(a)].adjusted(0.01, 0.01, -0.01, -0.01))) << a;
                for (int b = a + 1; b < 3; ++b)
                    EXPECT_GE(gap(r.rects[size_t(a)], r.rects[size_t(b)]), kGapMm * kTwipsPerMm - 0.01)
                        << a << b;
            }
            // The sender has a stricter lower limit of its own, measured from the top of the card.
            EXPECT_LE(r.rects[Sender].bottom(), kSenderFootMm * kTwipsPerMm + 0.01);
            // Every piece inside its block's rectangle.
            for (const Piece& p : r.pieces)
                EXPECT_TRUE(r.rects[p.block].contains(QRectF(p.at, QSizeF(1, 1)))) << p.text.toStdString();
        }
    }
}

}  // namespace
