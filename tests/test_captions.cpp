// Every window of the program at its designed size, under the locale the test runs in (CTest runs it
// under the plain and the Japanese one, whose fonts differ): each caption of a button, check box,
// option button or label is shown whole, measured with the control's own font and style.
#include "convert/fconv.h"
#include "postal/postalcheck.h"
#include "convert/newfile.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/recordingprinter.h"
#include "print/margin.h"
#include "print/myaddress.h"
#include "print/preview.h"
#include "print/printimage.h"
#include "print/selfont.h"
#include "round/newyearwindow.h"
#include "search/findbox.h"
#include "search/quicklist.h"
#include "search/searchdialog.h"
#include "side/help.h"
#include "side/plist.h"
#include "side/today.h"
#include "side/ylist.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kb;
using namespace Qt::StringLiterals;

namespace {

// A caption that does not fit its control: what it needs and what it has, in pixels. The width is the
// room the style gives the caption (beside a check mark, inside a button's frame); the height is the
// control's, which is where the caption is clipped.
struct Cut {
    QString control, text;
    QSize need, room;
};

// The rectangle a button's style draws its caption in.
QRect captionRoom(const QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QStyle* st = b->style();
    if (qobject_cast<const QCheckBox*>(b)) return st->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    if (qobject_cast<const QRadioButton*>(b))
        return st->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    QRect r = st->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    if (!b->icon().isNull()) r.setLeft(r.left() + b->iconSize().width() + 4);
    return r;
}

std::vector<Cut> cutCaptions(QWidget* window) {
    std::vector<Cut> cuts;
    QWidgetList controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    for (QWidget* w : controls) {
        if (!w->isVisibleTo(window) && w != window) continue;
        const QFontMetrics metrics(w->font());
        QString text;
        QSize need, room;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (auto* tool = qobject_cast<QToolButton*>(w);
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            text = b->text();
            need = metrics.size(Qt::TextShowMnemonic, text);
            room = QSize(captionRoom(b).width(), b->height());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) continue;
            text = l->text();
            const int inset = 2 * l->margin() + std::max(0, l->indent());
            room = QSize(l->contentsRect().width() - inset, l->height());
            need = l->wordWrap() ? QSize(room.width(), l->heightForWidth(l->width()))
                                 : metrics.size(l->buddy() ? Qt::TextShowMnemonic : 0, text);
        } else {
            continue;
        }
        if (text.isEmpty()) continue;
        if (need.width() > room.width() || need.height() > room.height())
            cuts.push_back({QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                        w->objectName()),
                            text, need, room});
    }
    return cuts;
}

std::string describe(const std::vector<Cut>& cuts) {
    QStringList out;
    for (const Cut& c : cuts)
        out << QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                   .arg(c.control, c.text)
                   .arg(c.need.width())
                   .arg(c.need.height())
                   .arg(c.room.width())
                   .arg(c.room.height());
    return out.join(u'\n').toStdString();
}

struct CaptionsTest : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    AddressBook ab;
    Settings settings;
    RecordingPrinter printer;
    QString margins = u" 0, 0,off,s"_s;
    QString layout;
    std::unique_ptr<MainWindow> win;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.curdir = tmp.path();
        win = std::make_unique<MainWindow>(ab);
        win->initrireki(QDate(2026, 12, 20));
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    }
    void TearDown() override { win.reset(); }

    // Shows the window as built, at its designed size, and checks its captions.
    void check(QWidget* window, const char* name) {
        SCOPED_TRACE(name);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        const std::vector<Cut> cuts = cutCaptions(window);
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
        window->hide();
    }
};

TEST_F(CaptionsTest, EveryCaptionOfEveryWindowIsShownWhole) {
    check(win.get(), "main window");

    NewFileDialog newfile(scripted.msg, scripted.beeper);
    newfile.start(u"新規ファイル名入力"_s, u"*.dad"_s, tmp.path());
    check(&newfile, "file-name dialog");

    FconvDirection direction;
    check(&direction, "conversion direction");
    kbtest::writeBytes(tmp.file(u"A.CSV"_s), "a,b,c\r\n");
    FconvWindow columns(ab.seams);
    ASSERT_TRUE(columns.load({tmp.file(u"A.CSV"_s), tmp.file(u"A.DAD"_s), u"A.CSV"_s, u"A.DAD"_s}));
    check(&columns, "conversion columns");
    // The progress window converts as soon as it is shown; its captions are looked at once it is done.
    kbtest::writeBytes(tmp.file(u"ADDRESS.DAD"_s), AddressRecord::placeholder(QDate(2026, 12, 20)).pack());
    FconvProgress progress(ab.seams);
    progress.setFiles(
        {tmp.file(u"ADDRESS.DAD"_s), tmp.file(u"ADDRESS.CSV"_s), u"ADDRESS.DAD"_s, u"ADDRESS.CSV"_s});
    ASSERT_TRUE(progress.convert());
    EXPECT_TRUE(cutCaptions(&progress).empty()) << describe(cutCaptions(&progress));

    check(new SearchDialog(*win, ab), "search");
    check(new FindBox(*win, ab), "find box");
    check(new QuickList(*win, ab), "quick list");

    check(new HelpWindow(win.get()), "help");
    AboutBox about(win.get());
    check(&about, "about");
    check(new TodayWindow(win.get(), ab.seams, tmp.path(), QString()), "today");

    auto* plist = new PlistWindow(*win, ab);
    check(plist, "parent list");
    // The postal-code list leans on the parent list until it goes: it goes first.
    std::unique_ptr<YlistWindow> ylist = std::make_unique<YlistWindow>(*win, ab, *plist, tmp.path());
    check(ylist.get(), "postal-code list");
    ylist.reset();

    PrintImageWindow image;
    check(&image, "print image");
    MarginWindow margin(margins);
    check(&margin, "margins");
    PreviewWindow preview(layout);
    check(&preview, "layout");
    FontWindow fonts(ab, &printer, win.get());
    check(&fonts, "fonts");
    SenderEditor sender(ab, settings, nullptr);
    check(&sender, "sender editor");

    check(new NewYearWindow(*win, ab), "New Year round");
    check(new PostalCheckWindow(*win, ab, tmp.path()), "postal-code check");

    kbtest::writeBytes(tmp.file(u"A.VCF"_s), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nEND:VCARD\r\n");
    FconvCardWindow cards(ab.seams);
    ASSERT_TRUE(cards.load({tmp.file(u"A.VCF"_s), tmp.file(u"A.DAD"_s), u"A.VCF"_s, u"A.DAD"_s}));
    check(&cards, "vCard conversion");
    FconvReport report(u"追加したメンバー: 50 件\r\n重複のため読み飛ばしたメンバー: 1 件"_s);
    check(&report, "import report");
}

}  // namespace
