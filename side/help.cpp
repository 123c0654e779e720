#include "help.h"

#include "data/fileops.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/pictures.h"
#include "platform/core/appdirs.h"
#include "platform/core/eventpump.h"
#include "platform/core/paths.h"
#include "platform/core/startoptions.h"
#include "platform/core/textlines.h"
#include "platform/qt/twips.h"
#include "platform/qt/windowplace.h"

#include <QFileInfo>
#include <QPalette>
#include <QResizeEvent>
#include <QtGlobal>

namespace kb {

namespace {

const QColor kLightGrey(0xC0, 0xC0, 0xC0);

}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(QStringLiteral("KDB Help"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kLightGrey);
    setPalette(pal);
    setAutoFillBackground(true);
    text1 = new QPlainTextEdit(this);
    text1->setObjectName(QStringLiteral("Text1"));
    text1->setAccessibleName(QStringLiteral("KDB Help"));
    text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The manual lines up its columns with blanks: a face whose Japanese and Latin characters keep a
    // whole and a half width.
    QFont f(QStringLiteral("IPAGothic"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(10.5);
    text1->setFont(f);
    resize(px(kWidth), px(kHeight));
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    text1->setGeometry(rect());
}

HelpCommands::HelpCommands(MainWindow& win, AddressBook& ab, QString inidir)
    : win_(win), ab_(ab), inidir_(std::move(inidir)) {}

HelpCommands::~HelpCommands() {
    delete window_.data();
}

QString HelpCommands::helpPath() const {
    const QString found = findShippedFile(inidir_, helpFileName());
    return found.isEmpty() ? inidir_ + helpFileName() : found;
}

void HelpCommands::showSection(int item) {
    const QString path = helpPath();
    // A missing file, or something that is no regular file, is no disk error and gets no message from
    // the open: say so here, or the menu item would do nothing at all.
    if (paths::kindOf(path) != paths::PathKind::Regular) {
        notfoundmsg(ab_.seams, path);
        return;
    }
    auto file = openfile(ab_.seams, path, ReadText);
    if (!file) return;
    bool cut = false;
    EventPump pump;
    const auto text = sections_.section(*file, item, &cut, [&pump] { pump.maybeRun(); });
    file.reset();
    if (!text) {
        if (ab_.seams.msg)
            ab_.seams.msg->msgbox(path + QStringLiteral("\r\n") + QStringLiteral(u"に項目 ") +
                                      QString::fromLatin1(helpHeader(item)) +
                                      QStringLiteral(u" がありません"),
                                  mb::Exclamation, QStringLiteral("File Read Error"));
        return;
    }
    if (cut && !toldLongLines_ && ab_.seams.msg) {
        toldLongLines_ = true;
        ab_.seams.msg->msgbox(
            path + QStringLiteral("\r\n") + QStringLiteral(u"には表示できないほど長い行があります．") +
                QStringLiteral("\r\n") +
                QStringLiteral(u"長い行は初めの%1バイトだけを表示します．").arg(kMaxShownLine),
            mb::Exclamation, QStringLiteral("File Read Error"));
    }
    if (!window_) {
        window_ = new HelpWindow(&win_);
        win_.addSideWindow(window_);
    }
    if (!window_->isVisible()) {
        const QPoint main = win_.pos();
        windowplace::placeWindow(window_, QPoint(main.x() + px(4000), main.y() + px(500)), &win_);
    }
    window_->text1->setPlainText(*text);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(px(kWidth), px(kHeight));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(twipRect(120, 120, 480, 480));
    icon->setPixmap(pictures::programIcon().pixmap(icon->size()));

    const QString texts[] = {
        QStringLiteral("Kaedebox"),
        QStringLiteral("SUMIKADO Ver.2.0"),
        QStringLiteral(u"個人用のアドレスブックです"),
        QStringLiteral(u"略称はＫＤＢです"),
        QStringLiteral(u"C++20 と Qt ") + QString::fromLatin1(qVersion()) +
            QStringLiteral(u" で作られています"),
        QStringLiteral(u"制作：Kaedebox 開発チーム"),
        QStringLiteral(u"%1 ライセンスで公開されています").arg(licenceName()),
    };
    int top = 150;
    for (const QString& t : texts) {
        auto* l = new QLabel(t, this);
        l->setObjectName(QStringLiteral("Label%1").arg(lines_.size() + 1));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(twipRect(0, top, kWidth, 270));
        if (lines_.isEmpty()) l->setFont(systemBold());
        lines_ << l;
        top += 300;
    }
    icon->raise();
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    ok->setGeometry(twipRect((kWidth - 1200) / 2, top + 60, 1200, 360));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList AboutBox::lines() const {
    QStringList out;
    for (const QLabel* l : lines_) out << l->text();
    return out;
}

}  // namespace kb
