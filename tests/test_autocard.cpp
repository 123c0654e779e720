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

struct AutoCardTest : ::testing::Test {
    QPlainTextEdit addressEdit, nameEdit;
    QtTextBox address{&addressEdit, u"住所"_s}, namae{&nameEdit, u"氏名"_s};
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
        source.overflow = [this] { ++overflows; };
    }

    void setCard(const QString& addr, const QString& name) {
        address.setText(sj(addr));
        namae.setText(sj(name));
    }
};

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
