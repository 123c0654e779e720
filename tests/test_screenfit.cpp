// The program's windows at display scale 2 on a 1920 x 1200 screen (960 x 600 logical pixels): each
// placed beside the main window stays whole on the screen, the print image draws its cards smaller when
// they would not fit, and a main window kept at a place off this screen comes back onto it.
#include "platform/core/recordingprinter.h"
#include "platform/qt/twips.h"
#include "platform/qt/windowplace.h"
#include "print/margin.h"
#include "print/preview.h"
#include "print/printcommands.h"
#include "print/printimage.h"
#include "round/newyearwindow.h"
#include "testutil.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kb;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

// Before the test main makes the application: the scale and the screen it is tested on.
const bool kScreenSet = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KB_TEST_DATA "/screen-1920x1200.json");
    return true;
}();

struct ScreenFitTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    std::unique_ptr<Application> app;
    std::unique_ptr<PrintCommands> printing;

    void SetUp() override {
        ASSERT_TRUE(kScreenSet);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 960, 600)) << "scale 2 in use";
        QByteArray data;
        for (const QString& name : {u"一郎"_s, u"二郎"_s}) {
            AddressRecord r = AddressRecord::placeholder(QDate(2001, 2, 3));
            r.set(Field::Name, sj(name));
            r.set(Field::Addr, sj(u"東京都千代田区"_s));
            data += r.pack();
        }
        kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), data);
        SenderRecord me = SenderRecord::placeholder(1);
        kbtest::writeBytes(tmp.file(u"ME.MYD"_s), me.pack());
    }
    void TearDown() override {
        printing.reset();
        app.reset();
    }
    // Started with the main window kept at position (in twips) in the settings file.
    void start(const QString& position = u"1500, 1500"_s) {
        kbtest::writeBytes(tmp.file(u"SUMIKADO.INI"_s),
                           sj(u"[position]\r\n"_s + position + u"\r\n\r\n[myaddress]\r\n"_s + tmp.path() +
                              u"ME.MYD, 1\r\n\r\n[address]\r\n"_s + tmp.path() +
                              u"ADDR.DAD, 0\r\n\r\n[option]\r\n1=\r\n2=\r\n3= 0, 0,off,s\r\n4=off\r\n"_s));
        app = std::make_unique<Application>(scripted.seams(), tmp.path(), QString());
        ASSERT_TRUE(app->start(true));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        printing = std::make_unique<PrintCommands>(*app);
        printing->makePrinter = [] { return std::make_unique<RecordingPrinter>(); };
    }
    static QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static ::testing::AssertionResult onScreen(const QWidget* w) {
        if (room().contains(w->frameGeometry())) return ::testing::AssertionSuccess();
        const QRect f = w->frameGeometry();
        return ::testing::AssertionFailure() << w->objectName().toStdString() << " at " << f.x() << ","
                                             << f.y() << " " << f.width() << "x" << f.height();
    }
};

TEST_F(ScreenFitTest, ThePrintImageShowsTheCardSmallerToFitTheScreenAndSharp) {
    start();
    app->window().iopt[1]->setChecked(true);
    app->window().mainlist().setAllSelected(true);
    app->window().readselection(app->window().mainlist());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        PrintImageWindow* w = printing->printImage.get();
        ASSERT_TRUE(w && w->isVisible());
        seen = true;
        EXPECT_TRUE(onScreen(w));
        const QPixmap card = w->picture->pixmap();
        const QSizeF shown = card.deviceIndependentSize();
        // Drawn at 110 dpi a card is 433 x 641: here it gives up what the buttons and the frame need.
        EXPECT_LT(shown.height(), 600);
        EXPECT_GT(shown.height(), 450) << "still a card one can read";
        EXPECT_NEAR(shown.width() / shown.height(), 100.0 / 148.0, 0.01);
        EXPECT_EQ(card.devicePixelRatio(), 2) << "drawn for the screen's pixels";
        w->nextButton->click();
        EXPECT_EQ(w->picture->pixmap().deviceIndependentSize(), shown) << "every page alike";
        w->closeButton->click();
    });
    printing->printImageButton->click();
    EXPECT_TRUE(seen);
}

TEST_F(ScreenFitTest, WindowsBesideAMainWindowInTheScreensCornerStayOnTheScreen) {
    start();
    MainWindow& main = app->window();
    const QRect area = room();
    main.move(area.right() + 1 - main.frameGeometry().width(),
              area.bottom() + 1 - main.frameGeometry().height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.contains(main.frameGeometry()) && main.x() > 400; }));

    QString layout;
    PreviewWindow preview(layout, &main);
    preview.show();
    EXPECT_TRUE(onScreen(&preview));
    preview.hide();

    QString margins = u" 0, 0,off,s"_s;
    MarginWindow marginWindow(margins, &main);
    marginWindow.show();
    EXPECT_TRUE(onScreen(&marginWindow));
    marginWindow.hide();

    NewYearCommands round(main, app->book());
    round.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&round.window()));
    EXPECT_TRUE(onScreen(&round.window()));
}

TEST_F(ScreenFitTest, AMainWindowKeptOffThisScreenComesBackOntoIt) {
    // Kept at 1800 x 1000 logical pixels, on a larger screen at scale 1.
    start(u"27000, 15000"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(onScreen(&app->window())); }))
        << onScreen(&app->window()).message();
}

TEST(WindowPlace, AWindowTooLargeForTheScreenIsMadeSmallerWhereItCanBe) {
    QWidget big;
    big.resize(800, 900);
    windowplace::placeWindow(&big, QPoint(500, 100));
    EXPECT_EQ(big.size(), QSize(800, 600));
    EXPECT_EQ(big.pos(), QPoint(160, 0));

    QWidget fixed;
    fixed.setFixedSize(300, 700);
    windowplace::placeWindow(&fixed, QPoint(900, 50));
    EXPECT_EQ(fixed.size(), QSize(300, 700)) << "a fixed size stays";
    EXPECT_EQ(fixed.pos(), QPoint(660, 0)) << "its top on the screen";
}

}  // namespace
