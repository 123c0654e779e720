// Where the program keeps its own files (the settings file, the help text, the postal-code file), and the
// lock that keeps a second copy of the program from running at the same time.
#pragma once

#include <QLockFile>
#include <QString>

namespace kb {

// The program's directory (inidir), ending in the separator: executableDir when the program may write
// there and it is no installed copy (a portable install), else configDir, created when missing.
QString programDir(const QString& executableDir, const QString& configDir);

// programDir for this process: the executable's directory, else the per-user configuration folder.
QString programDir();

// The lock file SUMIKADO.LCK in a directory, held from a successful tryLock until the object goes away.
// A lock left by a run that ended without releasing it (a crash) is taken over: its process is gone.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& dir);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another running process holds the lock.
    bool tryLock();
    bool isLocked() const { return lock_.isLocked(); }

  private:
    QLockFile lock_;
};

}  // namespace kb
