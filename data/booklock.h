// Locks: the lock beside an open address book, so that two copies of the program (each with a settings
// folder of its own) never write one data file at the same time, and the question both locks ask when a
// lock file names no process that can be checked.
#pragma once

#include "platform/core/appdirs.h"
#include "platform/core/seams.h"

#include <QString>

#include <functional>
#include <memory>

namespace kb {

enum class LockOutcome {
    Locked,
    Refused,       // told the user already: in use, no regular file, or the user said no
    CannotCreate,  // nothing there and no lock file can be made in that folder; nothing shown
};

// Takes lock. A lock left by a copy that has ended is taken over at once; one held by a running copy
// runs inUse (which tells the user) and refuses; one whose holder cannot be checked (empty, garbled,
// written on another host) is taken over only when the user says that no other copy runs. Something at
// the lock's path that is no regular file is named in a message and refuses.
LockOutcome takelock(const Seams& seams, LockFile& lock, const std::function<void()>& inUse);

// The lock file of a data file: beside the file the path leads to (a link followed), its name with
// ".LCK" appended ("ADDR.DAD.LCK").
QString booklockPath(const QString& dataPath);

// The lock for the data file at dataPath, taken, to be held while the file is open. Null after the user was
// told why the file cannot be opened: "このファイルは他のKaedeboxで使用中です" when another copy has it open.
// A folder in which no lock file can be made gives an unlocked lock that is not held.
std::unique_ptr<LockFile> lockbook(const Seams& seams, const QString& dataPath);

}  // namespace kb
