// The rules the file-name dialog applies to names, kept apart from its widgets: the short-name check,
// the kind of file a name's extension stands for, the file list's pattern and the volume a path is on.
// Qt Core only.
#pragma once

#include <QString>
#include <QStringList>

namespace kb {

// True when name is a short file name the program accepts: with no dot at most 8 characters; with a
// dot, at most 8 characters before the first one and at most 3 after it (a second dot counts among
// those 3); none of : \ * ? , ; / > <. Lengths are in characters, so 住所録.dad is as short as abc.dad.
// The empty name passes (the caller treats it as no choice).
bool isValidShortName(const QString& name);
// True when the file system can hold name as one file name: not empty, not "." or "..", no "/" or NUL,
// at most 255 bytes in the system's encoding.
bool isFileSystemName(const QString& name);
// The rule the dialog applies to a typed name: a comma-separated text or vCard file (pattern "*.csv" or
// "*.vcf", a name with that ending) may have any name the file system holds; data files and their
// companions keep the
// short-name rule, as group files hold their parent's name in a field of eight characters.
bool isAcceptedName(const QString& name, const QString& pattern);
// That rule in the user's words, for the message that refuses a name.
inline const QString kShortNameRule = QStringLiteral(
    u"名前は8文字まで，「.」の後の拡張子は3文字までです (例: NENGA25.DAD)．: \\ * ? , ; / > < "
    u"は使えません．");

// The label for the kind of file the last four characters of name stand for (.myd, .csv, .dad, .gad, in
// any case); empty for any other ending and for names of three characters or fewer.
QString fileKindLabel(const QString& name);

// True when fileName matches one of the wildcard patterns in pattern ("*.?ad", or several separated by
// ";"), without regard to case: files made on Linux are often in lower case (addr.dad for *.DAD).
bool matchesFilePattern(const QString& fileName, const QString& pattern);

// The root in roots of the volume path lies on: the longest root that is path itself or a directory
// above it. Empty when none is. Both are absolute and clean (no trailing separator but for "/").
QString volumeRootOf(const QString& path, const QStringList& roots);

}  // namespace kb
