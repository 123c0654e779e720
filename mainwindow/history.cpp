// The correspondence history: the kinds of letters and cards, the season picture, and the line
// "受信:年賀状/3-Jan-27" appended to the current member's comment.
#include "mainwindow/mainwindow.h"

#include "mainwindow/pictures.h"
#include "platform/core/cp932.h"
#include "round/core/newyearround.h"

#include <QLocale>

namespace kb {

void MainWindow::initrireki(const QDate& today) {
    const int m = today.month();
    const int season = pictures::seasonOfMonth(m);
    for (int s = 1; s <= 4; ++s) {
        QLabel* picture = stamp[size_t(s)];
        // Each season's picture is painted the first time it is shown.
        if (s == season && picture->pixmap().isNull()) picture->setPixmap(pictures::season(s));
        picture->setVisible(s == season);
    }
    // "d-mmm-yy": day without a leading zero, the abbreviated month name, two-digit year, in the language
    // of the default locale (the system's, unless the application sets another).
    rirekidate->setText(QLocale().toString(today, QStringLiteral("d-MMM-yy")));
    rirekicombo->clear();
    // 寒中見舞い: the card of the cold season that a member in mourning, or one whose 年賀状 is answered
    // after the 松の内, gets in place of a 年賀状.
    rirekicombo->addItems({QStringLiteral(u"年賀状"), QStringLiteral(u"暑中見舞"),
                           QStringLiteral(u"寒中見舞い"), QStringLiteral(u"転居"), QStringLiteral(u"転職"),
                           QStringLiteral(u"喪中"), QStringLiteral(u"挨拶"), QStringLiteral(u"案内"),
                           QStringLiteral(u"礼状"), QStringLiteral(u"職務関係"), QStringLiteral(u"メール"),
                           QStringLiteral(u"その他")});
    const int kind = (m <= 3 || m == 12) ? 0 : (m >= 7 && m <= 9) ? 1 : 6;
    rirekicombo->setCurrentIndex(kind);
}

QByteArray MainWindow::historyLine(bool sent) const {
    const QString direction = sent ? QStringLiteral(u"送信") : QStringLiteral(u"受信");
    return cp932::encode(direction + u':' + rirekicombo->currentText() + u'/' + rirekidate->text()) + "\r\n";
}

void MainWindow::addHistoryLine() {
    if (!ab_.isOpen() || mainlist_->count() == 0 || mainlist_->currentIndex() < 0) {
        ab_.seams.beep();
        list1->setFocus();
        return;
    }
    const QByteArray line = historyLine(ropt[1]->isChecked());
    // The same line twice says nothing more: the comment is left as it is.
    if (newyear::hasLine(storedform(*comments_), line)) {
        ab_.seams.beep();
        list1->setFocus();
        return;
    }
    const QByteArray before = comments_->text();
    QByteArray t = rtrimBlanks(before);
    if (!t.isEmpty() && !t.endsWith("\r\n")) t += "\r\n";
    comments_->setText(t + line);
    const QByteArray stored = storedform(*comments_);
    // A line that the field cannot hold whole is not added at all: the user is told whose comment is full.
    if (stored.size() > kCommentSize) {
        comments_->setText(before);
        if (ab_.seams.msg)
            ab_.seams.msg->msgbox(newyear::fullCommentMessage({mainlist_->text(mainlist_->currentIndex())}),
                                  mb::Exclamation);
        list1->setFocus();
        return;
    }
    if (stored != ab_.recbuf.trimmed(Field::Comment)) ab_.recbuf.set(Field::Comment, stored);
    // Only the comment is taken from the card; the address and name typed but not saved stay unsaved.
    if (ab_.writeRecord(mainlist_->data(mainlist_->currentIndex()))) noteHistoryWritten();
    noteShown(2);
    list1->setFocus();
}

}  // namespace kb
