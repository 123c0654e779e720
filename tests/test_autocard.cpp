// The automatic card layout on the printer: each rule checked on the recording printer with fixed
// metrics (positions and sizes in twips), and the cards of a household's round end to end on the PDF
// writer, read back with pdftotext -bbox.
#include "layout/cardlayout.h"
#include "pdftext.h"
#include "platform/core/cp932.h"
#include "platform/core/recordingprinter.h"
#include "platform/qt/qtprinter.h"
#include "platform/qt/qttextbox.h"
#include "print/autocard.h"
#include "print/postalcode.h"
#include "print/printlayout.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

constexpr double kMm = 1440 / 25.4;

// What the recording printer drew, back on the upright card: each text with its face, size and the
// rectangle it covers (fixed metrics: a full-width character one em, any other half an em).
struct Drawn {
    QString text, face;
    double points = 0;
    QRectF rect;
    bool column = false;
};

// turned: whether the card was turned when the log began.
std::vector<Drawn> drawn(const QStringList& log, bool turned) {
    std::vector<Drawn> out;
    QString face;
    double points = 0;
    static const QRegularExpression text(u"^text ([-\\d.]+),([-\\d.]+) (.*)$"_s);
    for (const QString& entry : log) {
        if (entry.startsWith(u"font ")) {
            const QStringList f = entry.split(u' ');
            face = f[1];
            points = f[2].toDouble();
        } else if (entry == u"card turned") {
            turned = true;
        } else if (entry == u"card upright") {
            turned = false;
        } else if (const auto m = text.match(entry); m.hasMatch()) {
            const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble(), em = points * 20;
            const QString t = m.captured(3);
            const double length = autolayout::FixedMetrics().advance(QString(), points, t);
            Drawn d{t, face, points, {}, turned};
            // On the turned card x runs down from the top edge and y leftwards from the right edge.
            d.rect =
                turned ? QRectF(autolayout::kCardWidth - y - em, x, em, length) : QRectF(x, y, length, em);
            out.push_back(d);
        }
    }
    return out;
}

const Drawn* find(const std::vector<Drawn>& d, const QString& text) {
    for (const Drawn& one : d)
        if (one.text == text) return &one;
    return nullptr;
}

struct AutoCardTest : ::testing::Test {
    QPlainTextEdit addressEdit, nameEdit;
    QtTextBox address{&addressEdit, u"住所"_s}, namae{&nameEdit, u"氏名"_s};
    RecordingPrinter printer;
    ScriptedSeams scripted;
    CardSource source;
    autolayout::FixedMetrics fixed;
    int overflows = 0;

    void SetUp() override {
        for (QPlainTextEdit* e : {&addressEdit, &nameEdit}) e->resize(254, 93);
        address.setFont(FontSpec{u"IPAMincho"_s, 12, false});
        namae.setFont(FontSpec{u"IPAMincho"_s, 20, false});
        source.address = &address;
        source.namae = &namae;
        source.senderFont = FontSpec{u"IPAMincho"_s, 9, false};
        source.autoLayout = true;
        source.postalBoxes = true;
        source.metrics = &fixed;
        source.overflow = [this] { ++overflows; };
    }

    void setCard(const QString& addr, const QString& name) {
        address.setText(sj(addr));
        namae.setText(sj(name));
    }

    // Prints the card and gives what was drawn.
    std::vector<Drawn> print(bool vertical, const QString& sender = {},
                             const QString& margins = u" 0, 0,off,s"_s) {
        printer.log.clear();
        const bool turned = printer.cardTurned();
        const PrintPositions p = printpositions(vertical, margins, CardLayout());
        EXPECT_TRUE(printcard(printer, p, sj(sender), source, scripted.seams()));
        return drawn(printer.log, turned);
    }
};

constexpr double kCentre = autolayout::kCardWidth / 2;

TEST_F(AutoCardTest, VerticalNameIsOneColumnOnTheCentreLineAsLargeAsFits) {
    setCard(u"東京都港区"_s, u"山田　太郎"_s);
    auto d = print(true);
    const Drawn* name = find(d, u"山田　太郎"_s);
    ASSERT_TRUE(name);
    // 6.5 ems with 様 fit at 40 pt between the top of the column (28 mm) and the sender's foot (120.5 mm).
    EXPECT_EQ(name->face, u"@IPAMincho");
    EXPECT_EQ(name->points, 40);
    EXPECT_NEAR(name->rect.center().x(), kCentre, 0.01);
    EXPECT_NEAR(name->rect.top(), 28 * kMm, 0.01);
    const Drawn* sama = find(d, u"様"_s);
    ASSERT_TRUE(sama);
    EXPECT_NEAR(sama->rect.top(), name->rect.bottom() + 400, 0.01);  // half an em apart
    EXPECT_LE(sama->rect.bottom(), 120.5 * kMm);
    // The name's box size plays no part: the size is fitted.
    const struct {
        QString name;
        double points;
    } sizes[] = {
        // 11 ems and 様 at half an em: 92.5 mm / 12.5 ems / 20 = 20.9, so 20.5 pt.
        {u"長谷川　左衛門之助太郎"_s, 20.5},
        {u"寿限無寿限無五劫の擦り切れ海砂利水魚の水行末"_s, 16},  // never below 16 pt
        {u"森　一"_s, 40},
    };
    for (const auto& c : sizes) {
        setCard(u"東京都港区"_s, c.name);
        d = print(true);
        ASSERT_TRUE(find(d, c.name)) << c.name.toStdString();
        EXPECT_EQ(find(d, c.name)->points, c.points) << c.name.toStdString();
    }
}

TEST_F(AutoCardTest, HonorificIsAddedOnlyWhereNoTitleEndsTheName) {
    const struct {
        QString name;
        bool honorific;
        QString body, title;
    } cases[] = {
        {u"山田　太郎"_s, true, u"山田　太郎"_s, u"様"_s},
        {u"山田　太郎様"_s, true, u"山田　太郎"_s, u"様"_s},
        {u"株式会社山田商事　御中"_s, true, u"株式会社山田商事"_s, u"御中"_s},
        {u"鈴木先生"_s, true, u"鈴木"_s, u"先生"_s},
        {u"山田　太郎"_s, false, u"山田　太郎"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        source.honorific = c.honorific;
        setCard(u"東京都港区"_s, c.name);
        const auto d = print(true);
        ASSERT_TRUE(find(d, c.body));
        if (c.title.isEmpty()) {
            EXPECT_FALSE(find(d, u"様"_s));
        } else {
            ASSERT_TRUE(find(d, c.title));
            EXPECT_EQ(find(d, c.title)->rect.left(), find(d, c.body)->rect.left());
        }
        // The stored name is not changed.
        EXPECT_EQ(namae.text(), sj(c.name));
    }
}

TEST_F(AutoCardTest, JointNamesStandBesideTheFirstLevelWithItsGivenName) {
    setCard(u"東京都港区"_s, u"山田　太郎\n花子\n鈴木　一郎"_s);
    const auto d = print(true);
    const Drawn* first = find(d, u"山田　太郎"_s);
    const Drawn* joint = find(d, u"花子"_s);
    const Drawn* full = find(d, u"鈴木　一郎"_s);
    ASSERT_TRUE(first && joint && full);
    const double em = first->points * 20;
    // To the left, column by column; 花 level with 太, a full name level with the first line's top.
    EXPECT_NEAR(joint->rect.left(), first->rect.left() - 1.3 * em, 0.01);
    EXPECT_NEAR(full->rect.left(), first->rect.left() - 2.6 * em, 0.01);
    EXPECT_NEAR(joint->rect.top(), first->rect.top() + 3 * em, 0.01);
    EXPECT_NEAR(full->rect.top(), first->rect.top(), 0.01);
    // The columns together are centred on the centre line; each has its 様, all at one height.
    EXPECT_NEAR((full->rect.left() + first->rect.right()) / 2, kCentre, 0.01);
    std::vector<const Drawn*> samas;
    for (const Drawn& one : d)
        if (one.text == u"様") samas.push_back(&one);
    ASSERT_EQ(samas.size(), 3u);
    for (const Drawn* s : samas) EXPECT_NEAR(s->rect.top(), first->rect.bottom() + em / 2, 0.01);
}

TEST_F(AutoCardTest, AddressColumnsFromTheRightLaterOnesLowerFittedToTheCard) {
    setCard(u"〒100-0001\n東京都千代田区神田1-2-3千代田ハイツ101号室"_s, u"山田　太郎"_s);
    auto d = print(true);
    const Drawn* street = find(d, u"東京都千代田区神田１-２-３"_s);
    const Drawn* building = find(d, u"千代田ハイツ１０１号室"_s);
    ASSERT_TRUE(street && building);
    EXPECT_EQ(street->face, u"@IPAMincho");
    EXPECT_EQ(street->points, 12);  // the box's size: it fits
    EXPECT_NEAR(street->rect.right(), 92 * kMm, 0.01);
    EXPECT_NEAR(street->rect.top(), 24 * kMm, 0.01);
    EXPECT_NEAR(building->rect.left(), street->rect.left() - 1.6 * 240, 0.01);
    EXPECT_NEAR(building->rect.top(), street->rect.top() + 2 * 240, 0.01);
    // The code went to its boxes, not into a column.
    EXPECT_TRUE(find(d, u"１"_s));
    EXPECT_FALSE(find(d, u"〒１００-０００１"_s));

    // Forty characters in one part: smaller, until the column fits above the card's foot.
    const QString forty =
        u"北海道札幌市中央区北一条西二十丁目大通公園前交差点北側横断歩道渡った所の角地の家"_s;
    ASSERT_EQ(forty.size(), 40);
    setCard(forty, u"山田　太郎"_s);
    d = print(true);
    ASSERT_TRUE(find(d, forty));
    // 120 mm below the boxes' foot and 4 mm above the card's: 40 ems need 8.5 pt, below 9 pt.
    EXPECT_EQ(find(d, forty)->points, 8.5);
    EXPECT_LE(find(d, forty)->rect.bottom(), 144 * kMm);
    EXPECT_EQ(overflows, 1);
    // Forty characters with a building of ten: the street's thirty shrink within the range, unreported.
    overflows = 0;
    const QString street40 = u"北海道札幌市中央区北一条西二十丁目大通公園前交差点北側1-23"_s;
    setCard(street40 + u"札幌グランドハイツ"_s, u"山田　太郎"_s);
    ASSERT_EQ(street40.size() + 9, 40);
    d = print(true);
    ASSERT_TRUE(find(d, u"札幌グランドハイツ"_s));
    EXPECT_EQ(find(d, u"札幌グランドハイツ"_s)->points, 11.5);
    EXPECT_EQ(overflows, 0);
}

TEST_F(AutoCardTest, SenderInTheLowerLeftEndingAboveItsBoxes) {
    setCard(u"東京都港区"_s, u"山田　太郎"_s);
    const auto d = print(true, u"〒150-0001\r\n東京都渋谷区神宮前5-6-7コーポ神宮201\r\n鈴木　一郎\r\n"_s);
    const Drawn* street = find(d, u"東京都渋谷区神宮前５-６-７"_s);
    const Drawn* building = find(d, u"コーポ神宮２０１"_s);
    const Drawn* name = find(d, u"鈴木　一郎"_s);
    const Drawn* addressee = find(d, u"山田　太郎"_s);
    ASSERT_TRUE(street && building && name && addressee);
    EXPECT_EQ(street->points, 9);
    // Address then name to its left; the name ends 2 mm above the sender's boxes, the columns top-aligned.
    EXPECT_LT(building->rect.right(), street->rect.left());
    EXPECT_LT(name->rect.right(), building->rect.left());
    EXPECT_NEAR(name->rect.bottom(), 120.5 * kMm, 0.01);
    EXPECT_NEAR(building->rect.top(), street->rect.top() + 2 * 180, 0.01);
    EXPECT_NEAR(name->rect.left(), 8 * kMm, 0.01);
    EXPECT_LE(street->rect.right(), addressee->rect.left() - 3 * kMm);
    // The code is in the sender's boxes at their size.
    EXPECT_TRUE(printer.log.contains(u"font IPAMincho 10"_s));
    // A sender too long for its room is set smaller (down to 7 pt).
    const auto small =
        print(true, u"鹿児島県鹿児島郡十島村宝島字大籠前浜海岸通り沿い北側\r\n鈴木　一郎\r\n"_s);
    ASSERT_TRUE(find(small, u"鈴木　一郎"_s));
    EXPECT_LT(find(small, u"鈴木　一郎"_s)->points, 9);
    EXPECT_GE(find(small, u"鈴木　一郎"_s)->points, 7);
}

TEST_F(AutoCardTest, TwoDigitRunsStandUprightInOneEmAndKanjiNumeralsNeedNone) {
    setCard(u"東京都新宿区西新宿12-345"_s, u"山田　太郎"_s);
    auto d = print(true);
    const Drawn* town = find(d, u"東京都新宿区西新宿"_s);
    const Drawn* pair = find(d, u"12"_s);
    ASSERT_TRUE(town && pair);
    // Upright, in the horizontal face, filling the em below the town; three digits stay one per em.
    EXPECT_EQ(pair->face, u"IPAMincho");
    EXPECT_FALSE(pair->column);
    EXPECT_NEAR(pair->rect.left(), town->rect.left(), 0.01);
    EXPECT_NEAR(pair->rect.width(), 240, 0.01);
    EXPECT_NEAR(pair->rect.top(), town->rect.bottom(), 0.01);
    const Drawn* rest = find(d, u"-３４５"_s);
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->column);
    EXPECT_NEAR(rest->rect.top(), pair->rect.bottom(), 0.01);

    source.pairs = false;
    d = print(true);
    EXPECT_TRUE(find(d, u"東京都新宿区西新宿１２-３４５"_s));

    source.pairs = true;
    source.kanjiDigits = true;
    source.kanjiTens = true;
    d = print(true);
    EXPECT_TRUE(find(d, u"東京都新宿区西新宿十二ー三百四十五"_s));
    source.kanjiTens = false;
    d = print(true);
    EXPECT_TRUE(find(d, u"東京都新宿区西新宿一二ー三四五"_s));
}

TEST_F(AutoCardTest, NothingOverlapsInEitherWriting) {
    const QString sender = u"〒150-0001\r\n東京都渋谷区神宮前5-6-7コーポ神宮201\r\n鈴木　一郎\r\n"_s;
    const struct {
        QString address, name;
    } cards[] = {
        {u"〒100-0001\n東京都千代田区神田1-2-3千代田ハイツ101号室"_s, u"山田　太郎\n花子\n次郎"_s},
        {u"〒530-0001\n大阪府\n大阪市北区\n梅田1-2-3\n梅田スカイハイツ805"_s,
         u"長谷川　左衛門之助\n鈴木　花子"_s},
        {u"北海道札幌市中央区北一条西二十丁目大通公園前交差点北側横断歩道渡った所の角地の家"_s, u"森　一"_s},
    };
    for (const bool vertical : {true, false}) {
        for (const auto& c : cards) {
            SCOPED_TRACE((c.name + (vertical ? u" vertical"_s : u" horizontal"_s)).toStdString());
            setCard(c.address, c.name);
            const auto d = print(vertical, sender);
            int i = 0;
            for (const Drawn& one : d) {
                // The postal digits are in their boxes, at their sizes.
                if (one.points == kAddresseeDigitPoints || one.points == kSenderDigitPoints) continue;
                const QRectF r = one.rect;
                EXPECT_GE(r.left(), 4 * kMm - 0.01) << one.text.toStdString();
                EXPECT_LE(r.right(), 96 * kMm + 0.01) << one.text.toStdString();
                EXPECT_GE(r.top(), 24 * kMm - 0.01) << one.text.toStdString();  // below the boxes' row
                EXPECT_LE(r.bottom(), 144 * kMm + 0.01) << one.text.toStdString();
                // Nothing inside a row of postal boxes.
                for (const PostalBoxes* row : {&addresseeBoxes(), &senderBoxes()}) {
                    const QRectF boxes =
                        QRectF(row->front().topLeft() * kMm, row->back().bottomRight() * kMm);
                    EXPECT_FALSE(boxes.intersects(r)) << one.text.toStdString();
                }
                ++i;
            }
            EXPECT_GT(i, 3);
        }
    }
}

// --- end to end on the PDF

struct Household {
    const char* file;
    bool vertical;
    QString address, name, sender;
};

QString cardsFolder() {
    return qEnvironmentVariable("KAEDEBOX_CARD_DIR");
}

TEST_F(AutoCardTest, PdfCardsOfAHouseholdsRound) {
    kbtest::TempDir tmp;
    const QString sender = u"〒150-0001\n東京都渋谷区神宮前5-6-7\n鈴木　一郎"_s;
    const Household cards[] = {
        {"renmei", true, u"〒100-0001\n東京都千代田区千代田1-1"_s, u"山田　太郎\n花子"_s, sender},
        {"building", true, u"〒530-0001\n大阪府大阪市北区梅田1-2-3梅田スカイハイツ805"_s, u"佐藤　一郎"_s,
         sender},
        {"company", true, u"〒105-0011\n東京都港区芝公園4-2-8"_s, u"株式会社山田商事　御中"_s, sender},
        {"twodigit", true, u"〒160-0023\n東京都新宿区西新宿12-34"_s, u"高橋　次郎　様"_s, sender},
        {"long", true,
         u"〒060-0001\n北海道札幌市中央区北一条西二十丁目大通公園前交差点北側横断歩道渡った所"_s,
         u"田中　三郎"_s, sender},
        {"horizontal", false, u"〒100-0001\n東京都千代田区千代田1-1千代田ハイツ101号室"_s,
         u"山田　太郎\n花子"_s, sender},
    };
    for (const Household& c : cards) {
        SCOPED_TRACE(c.file);
        setCard(c.address, c.name);
        PdfCardPrinter pdf(tmp.file(u"print"_s));
        const PrintPositions p = printpositions(c.vertical, u" 0, 0,off,s"_s, CardLayout());
        ASSERT_TRUE(printcard(pdf, p, sj(c.sender + u"\r\n"_s), source, scripted.seams()));
        ASSERT_TRUE(pdf.endDoc()) << pdf.errorText().toStdString();
        if (!cardsFolder().isEmpty()) {
            const QString to = QDir(cardsFolder()).filePath(QString::fromLatin1(c.file) + u".pdf"_s);
            QFile::remove(to);
            QFile::copy(pdf.lastFile(), to);
        }
        PDF_TEXT_OR_SKIP(text, pdf.lastFile());
        EXPECT_GT(text.words.size(), 0u);
    }
}

}  // namespace
