// Where the program keeps its own files (the settings file, the help text, the postal-code file), and the
// lock that keeps a second copy of the program from running at the same time.
#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

namespace kb {

// The program's directory (inidir), ending in the separator: executableDir when the program may write
// there and it is no installed copy (a portable install), else configDir, created when missing (unless
// create is false: a look before the program starts).
QString programDir(const QString& executableDir, const QString& configDir, bool create = true);

// programDir for this process: the executable's directory, else the per-user configuration folder.
QString programDir();

// Whether the executable in executableDir is an installed copy: share/kaedebox/ beside its bin/ folder.
bool isInstalledCopy(const QString& executableDir);

// Where an installed copy keeps the user's files and its file dialogs start, ending in the separator:
// the folder "Kaedebox" in the user's documents folder (xdgDocuments, the XDG_DOCUMENTS_DIR of the
// desktop, when it is a folder; else home's "Documents" when that is one; else home itself). Not made
// here: the caller makes it when it is first needed.
QString documentsFolder(const QString& xdgDocuments, const QString& home);
// documentsFolder for this user: XDG_DOCUMENTS_DIR from the environment, else the desktop's documents
// folder (user-dirs.dirs), and the home folder.
QString documentsFolder();

// The folders where a file the program ships (the help text, the postal-code file, the era table) is
// looked for, in order, each ending in the separator: inidir, the executable's folder, the installed
// share/kaedebox folder beside the executable's bin folder, and the system's data folders for the program.
QStringList shippedFileDirs(const QString& inidir);

// The path of name in the first of shippedFileDirs that holds it (exact name first, then any case);
// empty when none does.
QString findShippedFile(const QString& inidir, const QString& name);

// A lock file held from a successful tryLock until the object goes away: the program's own lock
// (SingleInstance) and the lock beside an open address book use it alike. A lock left by a run of this
// host that ended without releasing it (a crash) is taken over by tryLock: its process is gone. A lock
// file that names no process here (empty, garbage, unreadable, written on another host, as a folder on a
// shared or removable disk leaves it) can be tied to no running copy; the caller asks the user and may
// take it over. Nothing is opened at a path that is no regular file (a FIFO would hold the open for
// ever): tryLock fails and notRegular() says why.
class LockFile {
  public:
    explicit LockFile(const QString& path);
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // False when the lock file is there and was not taken over.
    bool tryLock();
    bool isLocked() const { return lock_.isLocked(); }
    // After a failed tryLock: something that is no regular file (a directory, a FIFO) is at the path.
    bool notRegular() const;
    // After a failed tryLock: nothing was there and no lock file could be made (a folder the user may
    // not write in).
    bool cannotCreate() const;
    // After a failed tryLock: true when the lock file names a live process on this host, which is a
    // running copy of the program (a process of another program under that number is not: the lock is
    // then stale and tryLock takes it over).
    bool heldByRunningCopy() const;
    // Removes the lock file and takes the lock; for a lock the user has said no copy holds. False when
    // the file cannot be removed or another process locked it first.
    bool takeOver();
    QString fileName() const { return path_; }

  private:
    QString path_;
    QLockFile lock_;
};

// The lock file SUMIKADO.LCK in a directory: one copy of the program per settings folder.
class SingleInstance : public LockFile {
  public:
    explicit SingleInstance(const QString& dir);
};

}  // namespace kb
