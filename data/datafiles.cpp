#include "datafiles.h"

#include "data/booklock.h"
#include "data/fileops.h"
#include "data/importjournal.h"
#include "platform/core/cp932.h"
#include "platform/core/eventpump.h"
#include "platform/core/paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kb {

namespace {

QString extensionOf(const QString& name) {
    return name.size() > 4 ? name.right(4).toLower() : QString();
}

QByteArray orderBytes(const std::vector<int16_t>& order) {
    QByteArray out;
    out.reserve(qsizetype(order.size()) * 2);
    for (int16_t n : order) out += le16(n);
    return out;
}

// Reads a whole small file; empty when it is missing, unreadable or not a regular file.
QByteArray readWhole(const QString& path) {
    QByteArray bytes;
    readRegularFile(path, &bytes);
    return bytes;
}

// True when the parent data file a group file names can only be one: a ".dad" name, a regular file,
// and whole records, at least one. Anything else (the sender file, the order file, the group file
// itself, a CSV file) would be written into as address records by the open.
bool isParentDataFile(const QString& name, const QString& path) {
    if (extensionOf(name) != u".dad" || paths::kindOf(path) != paths::PathKind::Regular) return false;
    const qint64 size = QFileInfo(path).size();
    return size > 0 && size % kRecordLength == 0;
}

std::vector<int16_t> wordsOf(const QByteArray& bytes, int firstWord) {
    std::vector<int16_t> out;
    for (qsizetype i = qsizetype(firstWord) * 2; i + 1 < bytes.size(); i += 2)
        out.push_back(readLe16(bytes.constData() + i));
    return out;
}

void setCaptions(AddressBook& ab, const QString& main, const QString& parent) {
    if (ab.hooks.setMainCaption) ab.hooks.setMainCaption(main);
    if (ab.hooks.setParentCaption) ab.hooks.setParentCaption(parent);
}

void clearLists(AddressBook& ab) {
    ab.parentlist->clear();
    ab.deletedlist->clear();
    ab.mainlist->clear();
}

// Refuses an open: the open file keeps its directory.
bool refuse(AddressBook& ab) {
    if (ab.isOpen()) ab.curdir = ab.opendir;
    return false;
}

void tellSkipped(AddressBook& ab, int skipped, bool group, const QString& name) {
    if (skipped <= 0 || !ab.seams.msg) return;
    const QString kind = group ? QStringLiteral(u"グループファイル") : QStringLiteral(u"順序ファイル");
    ab.seams.msg->msgbox(
        kind + u' ' + name + QStringLiteral(u" の") + QString::number(skipped) +
            QStringLiteral(u"件の番号は、データファイルに無いか重複しているため読み飛ばしました．"),
        mb::Exclamation);
}

// The list order is saved often and silently; when it cannot be, the user hears of it once per run,
// not at every periodic save. True when why is empty (the save succeeded).
bool toldIfFailed(AddressBook& ab, const QString& path, const QString& why) {
    if (why.isEmpty()) return true;
    if (!ab.orderSaveFailureTold && ab.seams.msg) {
        ab.orderSaveFailureTold = true;
        ab.seams.msg->msgbox(QStringLiteral(u"リストの並び順を保存できませんでした．") +
                                 QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + why +
                                 QStringLiteral("\r\n") +
                                 QStringLiteral(u"このままでは、次に開いたときに並び順が元に戻ります．"),
                             mb::Exclamation, QStringLiteral("File Save Error"));
    }
    return false;
}

}  // namespace

GroupHead parseGroupFile(const QByteArray& bytes) {
    GroupHead head;
    const std::vector<int16_t> all = wordsOf(bytes, 0);
    for (int i = 0; i < kGroupHeadRecords && i < int(all.size()); ++i) {
        const int c = all[size_t(i)];
        if (c < 32 || c > 126) break;
        head.parentname += QChar(c);
    }
    if (int(all.size()) > kGroupHeadRecords) head.members.assign(all.begin() + kGroupHeadRecords, all.end());
    return head;
}

QByteArray groupFileBytes(const QString& parentname, const std::vector<int16_t>& members) {
    std::vector<int16_t> head(kGroupHeadRecords, 0);
    for (int i = 0; i < kGroupHeadRecords && i < parentname.size(); ++i)
        head[size_t(i)] = int16_t(parentname[i].unicode());
    return orderBytes(head) + orderBytes(members);
}

QString orderFileName(const QString& parentname) {
    return parentname.left(parentname.size() - 4) + QStringLiteral(".pnt");
}

bool readgrouphead(AddressBook& ab) {
    ab.parentname.clear();
    ab.orderbuf.clear();
    QByteArray bytes;
    if (!readRegularFile(paths::findInDir(ab.curdir, ab.groupname), &bytes)) return false;
    GroupHead head = parseGroupFile(bytes);
    ab.parentname = head.parentname;
    ab.orderbuf = std::move(head.members);
    return true;
}

namespace {
// True (after the window was told) when another program changed a file of the open book: the list
// file is then not written, for the order it holds would not be the program's to replace.
bool changedOutside(AddressBook& ab) {
    const OutsideChange c = ab.checkOutside();
    if (!c) return false;
    if (ab.hooks.outsideChange) ab.hooks.outsideChange(c);
    return true;
}

QString savedListFile(AddressBook& ab, const QString& path, const QByteArray& bytes) {
    const QString why = saveToFile(path, bytes);
    if (why.isEmpty() && path == ab.listFilePath()) ab.stampListFile();
    return why;
}
}  // namespace

bool savelistorder(AddressBook& ab) {
    if (!ab.isOpen() || changedOutside(ab)) return false;
    std::vector<int16_t> order;
    const int n = ab.mainlist->count();
    order.reserve(size_t(n));
    if (ab.groupmode) {
        const QByteArray placeholder = placeholderName();
        for (int i = 0; i < n; ++i) {
            const int16_t rec = ab.mainlist->data(i);
            if (rec == ab.reccount && ab.mainlist->text(i) == placeholder) continue;
            order.push_back(rec);
        }
        const QString path = paths::resolveInDir(ab.curdir, ab.groupname);
        return toldIfFailed(ab, path, savedListFile(ab, path, groupFileBytes(ab.parentname, order)));
    }
    for (int i = 0; i < n; ++i) order.push_back(ab.mainlist->data(i));
    const QString path = paths::resolveInDir(ab.curdir, orderFileName(ab.parentname));
    return toldIfFailed(ab, path, savedListFile(ab, path, orderBytes(order)));
}

bool writedelmarks(AddressBook& ab) {
    if (!ab.isOpen() || !ab.datafile) return false;
    bool ok = true;
    const QByteArray mark = le16(-1);
    for (int i = 0; i < ab.deletedlist->count(); ++i) {
        const int rec = ab.deletedlist->data(i);
        if (rec < 1 || rec > ab.reccount) {
            ok = false;
            continue;
        }
        // Every member still on the list is written FF FF, also one stored with another negative mark:
        // the other programs that read these files know only 0 and -1. Only the mark's two bytes are
        // written; the rest of the record stays as stored.
        if (!ab.datafile->writeAt(rec, 0, mark)) ok = false;
    }
    return ok;
}

bool saveliststate(AddressBook& ab) {
    // The marks reach the disk before the order file is replaced. A run ended between the two (a crash,
    // a kill) then leaves each member as before (in the old order, live) or as after (marked, and so on
    // the deleted list at the next load, which honours a mark over the order file). The other order
    // would bring the deleted members back as live ones at the end of the list.
    const bool marks = writedelmarks(ab);
    if (marks && ab.datafile && ab.deletedlist->count() > 0) ab.datafile->sync();
    const bool order = savelistorder(ab);
    return order && marks;
}

bool writegroupfile(AddressBook& ab, const QString& name, bool selectedOnly) {
    if (!ab.isOpen() || !paths::isBareName(name)) return false;
    std::vector<int16_t> members;
    if (selectedOnly) {
        for (int idx : ab.selidx) members.push_back(ab.mainlist->data(idx));
    } else {
        for (int i = 0; i < ab.mainlist->count(); ++i) members.push_back(ab.mainlist->data(i));
    }
    return writegroupfile(ab, name, members);
}

bool writegroupfile(AddressBook& ab, const QString& name, const std::vector<int16_t>& members) {
    if (!ab.isOpen() || !paths::isBareName(name)) return false;
    return savedListFile(ab, paths::resolveInDir(ab.curdir, name), groupFileBytes(ab.parentname, members))
        .isEmpty();
}

bool reopendata(AddressBook& ab) {
    if (!ab.isOpen() || ab.busy) return false;
    const QString path = ab.opendir + ab.openName();
    const int position = std::max(0, ab.mainlist->currentIndex());
    closedata(ab);
    if (loaddata(ab, path, position)) return true;
    setCaptions(ab, QString(), QString());
    return false;
}

void closedata(AddressBook& ab) {
    ab.datafile.reset();
    ab.listChange = {};
    ab.listStampFor = 0;
    ab.booklock.reset();
    ab.reccount = 0;
    ab.parentname.clear();
    ab.groupname.clear();
    ab.groupmode = false;
    ab.orderbuf.clear();
    ab.selidx.clear();
    clearLists(ab);
    ab.recbuf = AddressRecord();
}

namespace {

// Puts the lock for the data file at dataPath into lock, unless the open book holds it already (a group
// of the open parent data, or the parent of the open group). False after the user was told why not.
bool takeBookLock(AddressBook& ab, const QString& dataPath, std::unique_ptr<LockFile>& lock) {
    if (lock && lock->fileName() == booklockPath(dataPath)) return true;
    if (ab.isOpen() && ab.booklock && ab.booklock->fileName() == booklockPath(dataPath)) {
        lock.reset();
        return true;
    }
    lock = lockbook(ab.seams, dataPath);
    return lock != nullptr;
}

}  // namespace

bool loaddata(AddressBook& ab, const QString& pathArg, int position) {
    if (ab.busy || !ab.mainlist) return false;

    // Only the bare name is upper-cased: directories are case-sensitive here.
    QString newdir = paths::directoryPart(pathArg);
    const QString name = paths::namePart(pathArg).toUpper();
    if (newdir.isEmpty()) newdir = ab.curdir;
    ab.curdir = newdir;

    QString previous;
    int previousPos = -1;
    if (ab.isOpen()) {
        previous = ab.openName();
        previousPos = ab.mainlist->currentIndex();
        if (name == previous) return refuse(ab);
    }
    if (name.isEmpty()) return refuse(ab);

    // A recent file is only ever opened, never created anew, whatever position was kept with it.
    if (const auto saved = ab.recent.take(newdir + name)) position = std::max(0, *saved);

    // The extension is checked before anything is deleted, so that a wrong name never costs a file.
    const QString ext = extensionOf(name);
    const bool isGroup = ext == u".gad";
    if (!isGroup && ext != u".dad") {
        ab.seams.beep();
        return refuse(ab);
    }

    QString found = paths::findInDir(newdir, name);
    // The lock of the data file to open, when it is not the one held already.
    std::unique_ptr<LockFile> lock;
    if (position < 0) {
        position = 0;
        // A group file names its parent data, so there is no empty one to create.
        if (isGroup) {
            ab.seams.beep();
            return refuse(ab);
        }
        // Something at that name that is not a regular file (a dangling link, a FIFO) is not replaced:
        // creating through a dangling link would make the file outside its folder.
        if (!found.isEmpty() && paths::kindOf(found) != paths::PathKind::Regular) {
            notregularmsg(ab.seams, found);
            return refuse(ab);
        }
        // A file another copy has open is neither asked about nor replaced.
        if (!takeBookLock(ab, paths::resolveInDir(newdir, name), lock)) return refuse(ab);
        if (!found.isEmpty() && (!ab.seams.msg || overwriteask(ab.seams, newdir + name) != mb::Yes))
            return refuse(ab);
        // The new file starts with no order file, even when an old one was left without its data file.
        const QString order = paths::findInDir(newdir, orderFileName(name));
        if ((!found.isEmpty() && !QFile::remove(found)) || (!order.isEmpty() && !QFile::remove(order))) {
            if (ab.seams.msg)
                ab.seams.msg->msgbox(
                    newdir + name + QStringLiteral("\r\n") + QStringLiteral(u"を削除できません．"),
                    mb::Exclamation, QStringLiteral("File Open Error"));
            return refuse(ab);
        }
    } else if (found.isEmpty() || paths::kindOf(found) != paths::PathKind::Regular) {
        // A FIFO, a directory or a link that leads nowhere (or round in a loop) is no file to open.
        if (found.isEmpty())
            notfoundmsg(ab.seams, newdir + name);
        else
            notregularmsg(ab.seams, found);
        return refuse(ab);
    }

    // Everything that can refuse the open is checked before the previous file is left.
    GroupHead head;
    QString parentname = name;
    if (isGroup) {
        head = parseGroupFile(readWhole(found));
        if (!paths::isBareName(head.parentname) ||
            !isParentDataFile(head.parentname, paths::findInDir(newdir, head.parentname))) {
            notfoundmsg(ab.seams, newdir + head.parentname);
            return refuse(ab);
        }
        parentname = head.parentname;
    }
    const QString dataPath = paths::resolveInDir(newdir, parentname);
    if (!checkrecordfile(ab.seams, dataPath, kRecordLength)) return refuse(ab);
    // The order file is read and rewritten; one that is not a regular file would hang the read.
    const QString orderPath = paths::resolveInDir(newdir, orderFileName(parentname));
    if (!isGroup && paths::kindOf(orderPath) == paths::PathKind::Other) {
        notfoundmsg(ab.seams, orderPath);
        return refuse(ab);
    }
    if (QFileInfo(dataPath).size() / kRecordLength > kMaxRecords) {
        if (ab.seams.msg)
            ab.seams.msg->msgbox(dataPath + QStringLiteral("\r\n") +
                                     QStringLiteral(u"はレコード数が32767を超えているため開けません．"),
                                 mb::Exclamation, QStringLiteral("File Open Error"));
        return refuse(ab);
    }
    // Taken before anything is read, so that the lists show what no other copy is changing.
    if (!takeBookLock(ab, dataPath, lock)) return refuse(ab);
    // An import that a crash cut off is finished or taken back before the book is read; taken back, the
    // group file read above may be the one it had written.
    switch (recoverImport(ab.seams, dataPath)) {
        case ImportRecovery::Failed:
            return refuse(ab);
        case ImportRecovery::RolledBack:
            if (isGroup) head = parseGroupFile(readWhole(found));
            break;
        default:
            break;
    }

    // Leave the previous file in its own directory, its list state on disk.
    if (ab.isOpen()) {
        ab.curdir = ab.opendir;
        saveliststate(ab);
        ab.datafile.reset();
        ab.recent.mruadd(ab.curdir, previous, previousPos, ab.mainlist->count() - 1);
    }
    // The previous file's lock goes with it, unless it is the same parent data's lock.
    if (lock) ab.booklock = std::move(lock);
    ab.curdir = ab.opendir = newdir;

    if (isGroup) {
        ab.groupname = name;
        ab.groupmode = true;
        ab.parentname = parentname;
        ab.orderbuf = std::move(head.members);
        setCaptions(ab, ab.curdir + ab.groupname, QStringLiteral(u"親リスト"));
    } else {
        ab.parentname = name;
        ab.groupname.clear();
        ab.groupmode = false;
        setCaptions(ab, ab.curdir + ab.parentname, QStringLiteral(u"削除リスト"));
    }

    ab.datafile = openrecords(ab.seams, dataPath, kRecordLength);
    if (!ab.datafile) {
        closedata(ab);
        setCaptions(ab, QString(), QString());
        return false;
    }
    ab.reccount = int(ab.datafile->count());

    if (ab.reccount == 0) {
        ab.recbuf =
            AddressRecord::placeholder(ab.seams.clock ? ab.seams.clock->today() : QDate::currentDate());
        ab.writeRecord(1);
        ab.reccount = 1;
        ab.orderbuf = {1};
        if (ab.hooks.setTimestamp) ab.hooks.setTimestamp(ab.recbuf.lastchange);
    }

    if (!ab.groupmode) {
        ab.orderbuf = wordsOf(readWhole(orderPath), 0);
        if (ab.orderbuf.empty() && ab.reccount > 0) {
            for (int r = 1; r <= ab.reccount; ++r) ab.orderbuf.push_back(int16_t(r));
            saveToFile(orderPath, orderBytes(ab.orderbuf));
        }
    }

    // The list file as the program now knows it: another program's change to it is told from here on.
    ab.stampListFile();
    clearLists(ab);
    ab.busy = true;
    EventPump pump;
    // Entries reach the lists in batches, each one change of its list, handed over whenever events
    // are let run and at the end, so a large file fills its lists without a change per member.
    ListBatch mainBatch(*ab.mainlist), parentBatch(*ab.parentlist), deletedBatch(*ab.deletedlist);
    auto pumpEvents = [&] {
        if (!pump.due()) return;
        mainBatch.flush();
        parentBatch.flush();
        deletedBatch.flush();
        pump.run();
    };

    // The named members first, in their order. A number the data file does not have, or one already
    // listed, is left out; one bit per record finds the rest in a single pass afterwards.
    std::vector<bool> listed(size_t(ab.reccount) + 1, false);
    std::vector<int16_t> valid;
    valid.reserve(ab.orderbuf.size());
    int skipped = 0;
    AddressRecord rec;
    // The pages of the data file that the pass has read are given back as it goes (they stay in the
    // system's file cache), so that the whole file is never held at once.
    int readSinceRelease = 0;
    auto releaseNow = [&] {
        if (++readSinceRelease < 1024) return;
        readSinceRelease = 0;
        ab.datafile->releasePages();
    };
    for (int16_t n : ab.orderbuf) {
        releaseNow();
        if (n < 1 || n > ab.reccount || listed[size_t(n)] || !ab.readEntryFields(n, rec, false)) {
            ++skipped;
            continue;
        }
        // A marked member still named in the order: the save that deleted it was cut off after the marks
        // and before the order file. It goes to the deleted list in the pass below.
        if (rec.isDeleted()) continue;
        listed[size_t(n)] = true;
        valid.push_back(n);
        mainBatch.add(mainEntryText(rec), n);
        pumpEvents();
    }
    ab.orderbuf = std::move(valid);

    if (ab.ordercount() < ab.reccount) {
        for (int r = 1; r <= ab.reccount; ++r) {
            releaseNow();
            if (listed[size_t(r)] || !ab.readEntryFields(r, rec, false)) continue;
            const bool side = rec.isDeleted() || ab.groupmode;
            if (side && !ab.readEntryFields(r, rec, true)) continue;
            if (rec.isDeleted())
                deletedBatch.add(sideEntryText(rec), int16_t(r));
            else if (ab.groupmode)
                parentBatch.add(sideEntryText(rec), int16_t(r));
            else
                mainBatch.add(mainEntryText(rec), int16_t(r));
            pumpEvents();
        }
    }
    mainBatch.flush();
    parentBatch.flush();
    deletedBatch.flush();
    ab.busy = false;
    // The pass has read every record; what it brought into memory is given back.
    ab.datafile->releasePages();

    ab.selidx.clear();
    if (position >= ab.ordercount()) position = 0;
    if (ab.mainlist->count() > 0) {
        ab.mainlist->setCurrentIndex(position);
        ab.mainlist->setSelected(position, true);
    }
    if (ab.hooks.showmember) ab.hooks.showmember();
    if (ab.hooks.readselection)
        ab.hooks.readselection();
    else
        readselection(ab, *ab.mainlist);
    tellSkipped(ab, skipped, ab.groupmode, ab.groupmode ? ab.groupname : orderFileName(ab.parentname));
    return true;
}

}  // namespace kb
