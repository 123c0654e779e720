/*
 * Turns the argument list into one StartOptions and supplies the texts that answer without a
 * start. The parser walks the arguments once and returns at the first help, version or faulty
 * option, so what comes first decides. Toolkit options are stepped over without a trace in the
 * result, and file names are gathered and judged only after the walk.
 */
#include "startoptions.h"

namespace kb {

namespace {

// Options the toolkit reads itself: with a value, and without.
bool toolkitOptionWithValue(const QString& name) {
    // Names are listed without dashes because the parser strips one or two first, so -style and
    // --style both match. The comparison is exact and minds case.
    static const QStringList names = {QStringLiteral("platform"),
                                      QStringLiteral("platformpluginpath"),
                                      QStringLiteral("platformtheme"),
                                      QStringLiteral("plugin"),
                                      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowicon"),
                                      QStringLiteral("qwindowtitle"),
                                      QStringLiteral("display"),
                                      QStringLiteral("geometry"),
                                      QStringLiteral("style"),
                                      QStringLiteral("stylesheet"),
                                      QStringLiteral("session"),
                                      QStringLiteral("name"),
                                      QStringLiteral("title"),
                                      QStringLiteral("qmljsdebugger")};
    return names.contains(name);
}

bool toolkitFlag(const QString& name) {
    static const QStringList names = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync")};
    return names.contains(name);
}

}  // namespace

StartOptions parseStartOptions(const QStringList& args) {
    StartOptions out;
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // An empty argument and a lone "-" count as files, as does everything after "--", so a
        // name like "-x.DAD" can still be opened.
        if (optionsEnded || a.size() < 2 || !a.startsWith(u'-')) {
            files << a;
            continue;
        }
        // Only the first "--" is swallowed; a second one meets the test above and is taken as a
        // file.
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        // Later arguments are not looked at: "--help --bogus" gives Help, but "--bogus --help"
        // gives Error.
        if (a == u"--help" || a == u"-h" || a == u"-?") {
            out.action = StartOptions::Action::Help;
            return out;
        }
        if (a == u"--version" || a == u"-v" || a == u"-V") {
            out.action = StartOptions::Action::Version;
            return out;
        }
        const QString name = a.mid(a.startsWith(u"--") ? 2 : 1);
        if (toolkitFlag(name)) continue;
        if (toolkitOptionWithValue(name)) {
            // The value is skipped unread, whatever it looks like: in "-style A.DAD" the name is
            // not opened, and in "-platform --help" no help is shown. Only an option that comes
            // last has no value and ends in Error.
            if (i + 1 < args.size()) {
                ++i;
                continue;
            }
            out.action = StartOptions::Action::Error;
            out.error = QStringLiteral("option %1 needs a value").arg(a);
            return out;
        }
        out.action = StartOptions::Action::Error;
        out.error = QStringLiteral("unknown option %1").arg(a);
        return out;
    }
    // Counted after the loop, so help, version or a bad option takes precedence over a surplus
    // file. On this error the file field stays empty.
    if (files.size() > 1) {
        out.action = StartOptions::Action::Error;
        out.error = QStringLiteral("only one file can be opened at a time");
        return out;
    }
    if (!files.isEmpty()) out.file = files.first();
    return out;
}

QString usageText(const QString& programName) {
    return QStringLiteral(
               "Usage: %1 [FILE]\n"
               "Address book for Japanese correspondence and postcard printing.\n"
               "\n"
               "FILE is an address book (.DAD) or a group file (.GAD) to open. When the program\n"
               "already runs, its window is raised and FILE is opened there.\n"
               "\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and the licence and exit\n"
               "\n"
               "The settings file SUMIKADO.INI is kept in ~/.config/kaedebox/ (beside the program\n"
               "when it runs from its build folder).\n")
        .arg(programName);
}

QString programVersion() {
    // QStringLiteral pastes a prefix onto its argument, so KB_VERSION must expand to a plain
    // string literal.
    return QStringLiteral(KB_VERSION);
}

QString licenceName() {
    return QStringLiteral("MIT");
}

QString versionText() {
    // Both values go into one arg call, which fills %1 and %2 in a single pass; a percent sign
    // inside a value is not expanded again.
    return QStringLiteral(
               "kaedebox %1\n"
               "Copyright (c) 2026 Kaedebox developers\n"
               "Released under the %2 licence (the LICENSE file of the source; installed:\n"
               "/usr/share/doc/kaedebox/copyright).\n"
               "The postal-code data comes from Japan Post.\n")
        .arg(programVersion(), licenceName());
}

}  // namespace kb
