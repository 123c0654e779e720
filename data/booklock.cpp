#include "booklock.h"

#include "data/fileops.h"
#include "platform/core/paths.h"

#include <QDir>
#include <QFileInfo>

namespace kb {

namespace {
const QString kCrlf = QStringLiteral("\r\n");
}  // namespace

LockOutcome takelock(const Seams& seams, LockFile& lock, const std::function<void()>& inUse) {
    if (lock.tryLock()) return LockOutcome::Locked;
    if (lock.notRegular()) {
        notregularmsg(seams, lock.fileName());
        return LockOutcome::Refused;
    }
    if (lock.cannotCreate()) return LockOutcome::CannotCreate;
    if (lock.heldByRunningCopy()) {
        if (inUse) inUse();
        return LockOutcome::Refused;
    }
    // Empty, garbled, unreadable or written on another host: only the user can say whether the copy
    // that left it is still running. Asked once; No refuses and leaves the file alone.
    const QString question = lock.fileName() + kCrlf +
                             QStringLiteral(u"が残っていますが、それを作ったＫＤＢが") + kCrlf +
                             QStringLiteral(u"まだ起動しているかどうか確かめられません．") + kCrlf +
                             QStringLiteral(u"他のＫＤＢが終了しているなら「はい」で起動を続けます．") +
                             kCrlf + QStringLiteral(u"他のＫＤＢは終了していますか？");
    if (!seams.msg || seams.msg->msgbox(question, mb::YesNo + mb::Exclamation) != mb::Yes)
        return LockOutcome::Refused;
    if (lock.takeOver()) return LockOutcome::Locked;
    if (inUse) inUse();
    return LockOutcome::Refused;
}

QString booklockPath(const QString& dataPath) {
    const QFileInfo fi(dataPath);
    QString real = fi.canonicalFilePath();
    if (real.isEmpty()) {
        // A file about to be created: beside it in its folder, as the folder really is.
        const QString dir = QFileInfo(paths::directoryPart(dataPath)).canonicalFilePath();
        real = dir.isEmpty() ? dataPath : paths::withSeparator(dir) + paths::namePart(dataPath);
    }
    return real + QStringLiteral(".LCK");
}

std::unique_ptr<LockFile> lockbook(const Seams& seams, const QString& dataPath) {
    auto lock = std::make_unique<LockFile>(booklockPath(dataPath));
    const LockOutcome outcome = takelock(seams, *lock, [&] {
        seams.beep();
        if (seams.msg)
            seams.msg->msgbox(dataPath + kCrlf + QStringLiteral(u"このファイルは他のKaedeboxで使用中です"),
                              mb::OkOnly + mb::Exclamation, QStringLiteral("File Open Error"));
    });
    // A folder nobody may write in gets no lock file; the book opens as before (nothing in that folder
    // can be rewritten by this copy either).
    if (outcome == LockOutcome::Refused) return nullptr;
    return lock;
}

}  // namespace kb
