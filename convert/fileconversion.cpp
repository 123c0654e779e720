#include "fileconversion.h"

#include "data/booklock.h"
#include "data/fileops.h"
#include "platform/core/paths.h"

#include <QFileInfo>

namespace kb {

FileConversion::FileConversion(AddressBook& ab, QWidget* mainWindow, QWidget* mainList)
    : ab_(ab), mainWindow_(mainWindow), mainList_(mainList) {}

void FileConversion::fileconv() {
    {
        FconvDirection direction(mainWindow_);
        exec(direction);
        fconvmode = direction.fconvmode();
    }
    if (fconvmode != 1 && fconvmode != 2) return;

    FconvFiles files;
    if (chooseFiles(files)) {
        if (fconvmode == 1) {
            FconvWindow window(ab_.seams, mainWindow_);
            if (window.load(files)) exec(window);
        } else {
            FconvProgress progress(ab_.seams, mainWindow_);
            progress.setFiles(files);
            exec(progress);
        }
    }
    if (mainList_) mainList_->setFocus();
}

bool FileConversion::chooseFiles(FconvFiles& files) {
    const Seams& seams = ab_.seams;
    if (!seams.files) return false;
    const QString pattern = fconvmode == 1 ? QStringLiteral("*.csv") : QStringLiteral("*.dad");
    FileChoice choice;
    for (;;) {
        choice = seams.files->newfile(QStringLiteral(u"変換ファイル名の入力"), pattern, ab_.curdir);
        if (choice.cancelled()) return false;
        if (choice.name.right(4).compare(pattern.right(4), Qt::CaseInsensitive) == 0) break;
    }
    const QString dir = paths::withSeparator(choice.path);
    const QString name = paths::upperName(choice.name);
    files.source = paths::findInDir(dir, name);
    if (files.source.isEmpty()) {
        notfoundmsg(seams, dir + name);
        return false;
    }

    fconvtarget = paths::upperName(
        paths::withExtension(name, fconvmode == 1 ? QStringLiteral("DAD") : QStringLiteral("CSV")));
    files.sourceName = name;
    files.targetName = fconvtarget;
    files.target = paths::findInDir(dir, fconvtarget);
    if (files.target.isEmpty()) {
        files.target = dir + fconvtarget;
        return true;
    }
    // Replacing the data file that is open would pull it from under the program: its edits would go
    // to a file no longer on disk.
    if (ab_.datafile) {
        const QString open = QFileInfo(ab_.datafile->fileName()).canonicalFilePath();
        if (!open.isEmpty() && open == QFileInfo(files.target).canonicalFilePath()) {
            seams.beep();
            if (seams.msg)
                seams.msg->msgbox(
                    files.target + QStringLiteral("\r\n") +
                        QStringLiteral(u"は開いているデータファイルのため，変換先にできません．") +
                        QStringLiteral("\r\n") +
                        QStringLiteral(u"別のファイルを開いてから変換してください．"),
                    mb::Exclamation, fconvCaption());
            return false;
        }
    }
    // Nor is a data file another copy of the program has open: it would lose its members under it.
    if (fconvmode == 1) {
        LockFile other(booklockPath(files.target));
        if (!other.tryLock() && other.heldByRunningCopy()) {
            seams.beep();
            if (seams.msg)
                seams.msg->msgbox(files.target + QStringLiteral("\r\n") +
                                      QStringLiteral(u"このファイルは他のKaedeboxで使用中です"),
                                  mb::Exclamation, fconvCaption());
            return false;
        }
    }
    // The old target stays until the conversion has written the new one in its place.
    return overwriteask(seams, files.target) == mb::Yes;
}

}  // namespace kb
