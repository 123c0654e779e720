// File names and directories as the program sees them: a directory always ends in the separator, and a
// bare name is found in its directory exactly first, then without regard to case (a group file naming
// ADDR.DAD finds addr.dad on a case-sensitive file system).
#pragma once

#include <QString>

namespace kb::paths {

inline constexpr QChar separator = u'/';

// dir with the separator appended when it does not end in one (empty stays empty).
QString withSeparator(const QString& dir);

// The part up to and including the last separator, and the rest.
QString directoryPart(const QString& path);
QString namePart(const QString& path);

// True when name can only mean a file directly in its directory: not empty, no separator (either
// kind), not "." or "..".
bool isBareName(const QString& name);

// The path with its bare name upper-cased; the directory keeps its spelling (directories are
// case-sensitive here).
QString upperName(const QString& path);

// The name with everything after its first "." replaced by ext, or "." + ext appended when it has no dot.
QString withExtension(const QString& name, const QString& ext);

// The full path of the file called name in dir: the exact name when it exists, else the one entry whose
// name matches without regard to case (the first in sorted order if several do), else empty.
QString findInDir(const QString& dir, const QString& name);

// What lies at a path, following symbolic links: nothing at all, a regular file, or something else (a
// directory, a FIFO, a device, a socket, a dangling link or a loop of links). Only a regular file is
// read or written as one of the program's files; anything else is refused before it is opened, so that
// an open never blocks (a FIFO) and nothing is created through a dangling link outside its folder.
enum class PathKind { Missing, Regular, Other };
PathKind kindOf(const QString& path);

// text as a part of a file name that any file system takes, at most maxBytes long in UTF-8: the
// characters file systems refuse or shells trip over (/ \ : * ? " < > |) become "_", control characters
// and lone surrogates are left out, blanks are left out (one "_" keeps two Latin words or numbers apart),
// and dots at either end go, so the part never hides the file or ends it in a dot. Cut at a whole
// character; empty when nothing is left.
QString fileNamePart(const QString& text, int maxBytes);

// findInDir, or dir + name when nothing matches (the path to create the file under).
QString resolveInDir(const QString& dir, const QString& name);

// True when findInDir finds the name.
inline bool existsInDir(const QString& dir, const QString& name) {
    return !findInDir(dir, name).isEmpty();
}

}  // namespace kb::paths
