// How a window tells the user that another program changed a file it has open (a sync client, a backup
// restore, an editor): the words for what happened, whether the file can be opened again in its place,
// and the watch that tells of the change as it happens. The main window uses them for the open book, the
// sender editor for the sender file.
#pragma once

#include "platform/core/recordfile.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

namespace kb {

// The title of every message about a file changed by another program.
QString fileChangedTitle();
// "PATH", a line break and "は他のプログラムによって" with what happened to the file, for a file of records.
QString changedFileText(const QString& path, FileChange kind);
// A file that is gone or can no longer be written cannot be opened again in its place.
bool canReopenAfter(FileChange kind);
// Watches each of files that exists and the folders they lie in (the folder tells of a file renamed over
// one of them, removed or made anew; each file of a change in place) in place of what watcher watched.
// A watch is lost with the file it watched, so this is done again after every change noticed.
void watchFilesAndFolders(QFileSystemWatcher& watcher, const QStringList& files);

}  // namespace kb
