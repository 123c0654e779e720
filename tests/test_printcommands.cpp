// The printing commands as the user reaches them from the started program: the print button, the
// sender editor's text on the card, the margins and the layout kept in the settings file.
#include "platform/core/recordingprinter.h"
#include "print/printcommands.h"
#include "testutil.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

struct PrintCommandsTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    std::unique_ptr<Application> app;
    std::unique_ptr<PrintCommands> printing;
    RecordingPrinter* printer = nullptr;

    void SetUp() override {
        AddressRecord r = AddressRecord::placeholder(QDate(2001, 2, 3));
        r.set(Field::Name, sj(u"山田太郎"_s));
        r.set(Field::Addr, sj(u"東京都"_s));
        kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), r.pack());
        SenderRecord me = SenderRecord::placeholder(1);
        me.setText(sj(u"差出人の住所"_s));
        kbtest::writeBytes(tmp.file(u"ME.MYD"_s), me.pack());
        start(u"[font]\r\na=IPAGothic, 12\r\nn=IPAGothic, 20\r\nc=IPAGothic, 10\r\ns=IPAMincho, 9\r\n\r\n"_s);
    }
    void start(const QString& fonts, const QString& margins = u" 10, 5,off,s"_s) {
        printing.reset();
        app.reset();
        kbtest::writeBytes(tmp.file(u"SUMIKADO.INI"_s),
                           sj(u"[myaddress]\r\n"_s + tmp.path() + u"ME.MYD, 1\r\n\r\n[address]\r\n"_s +
                              tmp.path() + u"ADDR.DAD, 0\r\n\r\n"_s + fonts +
                              u"[option]\r\n1=\r\n2=\r\n3="_s + margins + u"\r\n4=off\r\n"_s));
        app = std::make_unique<Application>(scripted.seams(), tmp.path(), QString());
        ASSERT_TRUE(app->start(true));
        printing = std::make_unique<PrintCommands>(*app);
        printing->makePrinter = [this] {
            auto p = std::make_unique<RecordingPrinter>();
            printer = p.get();
            kept.push_back(std::move(p));
            return std::unique_ptr<Printer>(new ForwardingPrinter(*printer));
        };
    }
    void TearDown() override {
        printing.reset();
        app.reset();
    }

    // The run owns its printer; the test keeps the recording one to read its log afterwards.
    struct ForwardingPrinter final : Printer {
        explicit ForwardingPrinter(Printer& p) : p_(p) {}
        bool setFont(const QString& f, double s) override { return p_.setFont(f, s); }
        void setOrigin(double x) override { p_.setOrigin(x); }
        void setCardTurned(bool turned) override { p_.setCardTurned(turned); }
        void setPosition(double x, double y) override { p_.setPosition(x, y); }
        double currentX() const override { return p_.currentX(); }
        double currentY() const override { return p_.currentY(); }
        bool print(const QString& t) override { return p_.print(t); }
        bool endDoc() override { return p_.endDoc(); }
        QStringList fonts() const override { return p_.fonts(); }
        Printer& p_;
    };
    std::vector<std::unique_ptr<RecordingPrinter>> kept;
};

TEST_F(PrintCommandsTest, PrintButtonPrintsTheCardWithTheSenderAndTheStoredMargins) {
    MainWindow& w = app->window();
    ASSERT_TRUE(w.insatsu->isEnabled());
    w.insatsu->click();
    ASSERT_TRUE(printer);
    // Margins 10 mm and 5 mm from the settings file: 567 and 283.5 twips.
    EXPECT_TRUE(printer->log.contains(u"line 1791,2371.5 東京都"_s))
        << printer->log.join(u'\n').toStdString();
    EXPECT_TRUE(printer->log.contains(u"font IPAMincho 9"_s));
    EXPECT_TRUE(printer->log.contains(u"line 2511,5899.5 差出人の住所"_s));
    EXPECT_EQ(printer->documents, 1);
    EXPECT_TRUE(w.insatsu->isEnabled());
}

TEST_F(PrintCommandsTest, WithoutFontsInTheSettingsEveryBlockPrintsVertically) {
    start(QString());
    MainWindow& w = app->window();
    w.ivchk->setChecked(true);
    w.insatsu->click();
    ASSERT_TRUE(printer);
    EXPECT_EQ(scripted.msg.shown.size(), 1u) << "only the printer question, no font failure";
    EXPECT_EQ(printer->log.filter(u"font @"_s).size(), 3) << printer->log.join(u'\n').toStdString();
    EXPECT_TRUE(printer->log.join(u'\n').contains(u"差出人の住所"_s));
}

TEST_F(PrintCommandsTest, AFirstCardBeforeAnyMarginsPrintsWithTheBoxFacesAtMarginsZero) {
    start(u"[font]\r\na=IPAGothic, 12\r\nn=IPAGothic, 20\r\nc=IPAGothic, 10\r\ns=IPAMincho, 9\r\n\r\n"_s,
          QString());
    app->window().insatsu->click();
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->log.filter(u"font"_s),
              (QStringList{u"font IPAGothic 12"_s, u"font IPAGothic 20"_s, u"font IPAMincho 9"_s}));
    EXPECT_TRUE(printer->log.contains(u"line 1224,3744 山田太郎"_s))
        << printer->log.join(u'\n').toStdString();
}

TEST_F(PrintCommandsTest, UncheckedSenderLeavesTheSenderBlockOut) {
    MainWindow& w = app->window();
    w.myadcheck->setChecked(false);
    w.insatsu->click();
    ASSERT_TRUE(printer);
    EXPECT_FALSE(printer->log.join(u'\n').contains(u"差出人の住所"_s));
}

TEST_F(PrintCommandsTest, SenderFontAndOptionsReachTheSettingsFile) {
    app->shutdown();
    const QByteArray ini = kbtest::readBytes(tmp.file(u"SUMIKADO.INI"_s));
    EXPECT_TRUE(ini.contains("s=IPAMincho, 9\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("3=10, 5,off,s\r\n"));
}

}  // namespace
