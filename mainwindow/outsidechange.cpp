// Another program changed a file of the open book (a sync client, a backup restore, an editor): the
// window tells the user which file and what happened, keeps the card being edited and offers to open the
// file again. The data library finds the change and refuses the writes; this file decides what to ask.
#include "mainwindow/outsidechange.h"
#include "data/datafiles.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

namespace kb {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString whatHappened(FileChange kind) {
    switch (kind) {
        case FileChange::Shortened:
            return QStringLiteral(u"短くされました．");
        case FileChange::Extended:
            return QStringLiteral(u"書き足されました．");
        case FileChange::Replaced:
            return QStringLiteral(u"別のファイルに置き換えられました．");
        case FileChange::Gone:
            return QStringLiteral(u"削除されたか、別の場所に移されました．");
        case FileChange::ReadOnly:
            return QStringLiteral(u"書き込みできないようにされました．");
        case FileChange::None:
            break;
    }
    return {};
}

// A list file is compared with what the program last read or wrote, which tells only whether it is
// there.
QString changeText(const OutsideChange& c) {
    if (c.dataFile) return changedFileText(c.path, c.kind);
    return c.path + crlf + QStringLiteral(u"は他のプログラムによって") +
           (c.kind == FileChange::Gone ? whatHappened(c.kind) : QStringLiteral(u"変更されました．"));
}

}  // namespace

QString fileChangedTitle() {
    return QStringLiteral("File Changed");
}

QString changedFileText(const QString& path, FileChange kind) {
    return path + crlf + QStringLiteral(u"は他のプログラムによって") + whatHappened(kind);
}

bool canReopenAfter(FileChange kind) {
    return kind != FileChange::Gone && kind != FileChange::ReadOnly;
}

void watchFilesAndFolders(QFileSystemWatcher& watcher, const QStringList& files) {
    const QStringList old = watcher.files() + watcher.directories();
    if (!old.isEmpty()) watcher.removePaths(old);
    QStringList paths;
    for (const QString& p : files) {
        const QFileInfo info(p);
        if (info.exists() && !paths.contains(info.absoluteFilePath())) paths << info.absoluteFilePath();
        if (QFileInfo(info.absolutePath()).isDir() && !paths.contains(info.absolutePath()))
            paths << info.absolutePath();
    }
    if (!paths.isEmpty()) watcher.addPaths(paths);
}

void MainWindow::watchOpenFiles() {
    watchedSerial_ = ab_.datafile ? ab_.datafile->serial() : 0;
    if (!ab_.isOpen() || !ab_.datafile) {
        watchFilesAndFolders(watcher_, {});
        return;
    }
    watchFilesAndFolders(watcher_, {ab_.datafile->fileName(), ab_.listFilePath()});
}

void MainWindow::noticeOutsideChange() {
    if (!ab_.isOpen() || asking_) return;
    if (ab_.busy) {
        changeTimer_.start();
        return;
    }
    // A watch is lost with the file it watched (removed, or replaced by a rename): it is set again.
    watchOpenFiles();
    const OutsideChange change = ab_.checkOutside();
    if (!change || change == told_) return;
    askOutsideChange(change);
}

void MainWindow::keepCard(const QString& shownName) {
    if (!ab_.isOpen() || mainlist_->count() == 0 || mainlist_->currentIndex() < 0) return;
    kept_.valid = true;
    kept_.record = mainlist_->data(mainlist_->currentIndex());
    kept_.shownName = shownName;
    kept_.texts = {addressEdit->toPlainText(), namaeEdit->toPlainText(), commentsEdit->toPlainText()};
    // Name, address and comment, for the user to paste wherever they like.
    QApplication::clipboard()->setText(kept_.texts[1] + u'\n' + kept_.texts[0] + u'\n' + kept_.texts[2]);
}

void MainWindow::askOutsideChange(const OutsideChange& change) {
    told_ = change;
    asking_ = true;
    if (!kept_.valid && !cardUnedited()) keepCard(shownText_[1]);
    // A data file that is gone or can no longer be written cannot be opened again in its place.
    const bool canReopen = !change.dataFile || canReopenAfter(change.kind);
    QString text = changeText(change);
    if (!canReopen)
        text += crlf + QStringLiteral(u"このファイルにはもう書き込みません．別のファイルを開いてください．");
    else if (change.dataFile)
        text +=
            crlf + QStringLiteral(u"開き直しますか？（開き直すまで、このファイルには何も書き込みません．）");
    else
        text += crlf +
                QStringLiteral(u"開き直しますか？（「いいえ」では、いまのリストの並び順で上書きします．）");
    if (kept_.valid) text += crlf + QStringLiteral(u"編集中のカードの内容はクリップボードにコピーしました．");
    const int style = (canReopen ? mb::YesNo : mb::OkOnly) | mb::Exclamation;
    const int answer = ab_.seams.msg ? ab_.seams.msg->msgbox(text, style, fileChangedTitle()) : mb::No;
    asking_ = false;
    if (canReopen && answer == mb::Yes)
        reopenBook();
    else if (!change.dataFile)
        ab_.acceptListFile();
}

void MainWindow::reopenBook() {
    const KeptCard kept = std::exchange(kept_, {});
    told_ = {};
    const bool opened = reopendata(ab_);
    // The import journal and the recent files speak of the file as it was.
    ab_.undoimport = nullptr;
    refreshRecentMenu();
    watchOpenFiles();
    if (!opened) {
        showmember();
        return;
    }
    afterLoad();
    if (!kept.valid) return;
    // The edited card goes back only into the member it was read from, and only when the user says so.
    const int at = mainlist_->indexOfData(int16_t(kept.record));
    if (at >= 0) {
        mainlist_->setAllSelected(false);
        mainlist_->setCurrentIndex(at);
        mainlist_->setSelected(at, true);
        readselection(*mainlist_);
        showmember();
    }
    if (at < 0 || shownText_[1] != kept.shownName) {
        if (ab_.seams.msg)
            ab_.seams.msg->msgbox(
                QStringLiteral(u"編集中だったカードのメンバーは、開き直したファイルにありません．") + crlf +
                    QStringLiteral(u"カードの内容はクリップボードにあります．"),
                mb::Information, fileChangedTitle());
        return;
    }
    const QString name = kept.shownName.section(u'\n', 0, 0).trimmed();
    if (!ab_.seams.msg ||
        ab_.seams.msg->msgbox(
            u'「' + name + QStringLiteral(u"」のカードで編集していた内容を書き込みますか？"),
            mb::YesNo | mb::Question, fileChangedTitle()) != mb::Yes)
        return;
    addressEdit->setPlainText(kept.texts[0]);
    namaeEdit->setPlainText(kept.texts[1]);
    commentsEdit->setPlainText(kept.texts[2]);
    savemember();
}

}  // namespace kb
