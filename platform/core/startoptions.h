// The command line of the program: at most one data or group file, and the options that answer without
// starting it (--help, --version). Read before the toolkit starts, so that these touch neither a file
// nor the display.
#pragma once

#include <QString>
#include <QStringList>

namespace kb {

struct StartOptions {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // The file to open, as given (relative paths are the caller's to make absolute); empty: none.
    QString file;
    // For Error: what was wrong, one line.
    QString error;
};

// Reads the arguments after the program's name. The toolkit's own options (-platform NAME, -display NAME,
// -style NAME, -reverse and the like) are let through for the toolkit to take; "--" ends the options.
StartOptions parseStartOptions(const QStringList& args);

// The usage text (--help, and after an error), ending in a newline.
QString usageText(const QString& programName);
// The version text (--version): the name, the version and the licence, ending in a newline.
QString versionText();
// "MIT": the licence the program is released under, as the about box and --version name it.
QString licenceName();
QString programVersion();

}  // namespace kb
