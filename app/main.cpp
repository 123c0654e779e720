// The program: at most one argument, the data or group file to open.
#include "data/addressbook.h"
#include "mainwindow/memberwindow.h"
#include "platform/core/paths.h"
#include "platform/qt/qtseams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaedebox"));

    // A relative path is taken against the directory the program was started in.
    const QStringList args = QApplication::arguments();
    const QString cmdline = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath() : QString();

    kb::QtMessageBox msg;
    kb::QtBeeper beeper;
    kb::QtInputBox input;
    kb::SystemClock clock;
    kb::AddressBook ab;
    ab.seams = kb::Seams{&msg, &beeper, &input, &clock, nullptr};
    ab.curdir = kb::paths::withSeparator(QDir::currentPath());

    kb::MemberWindow window(ab);
    window.show();
    if (!cmdline.isEmpty()) window.open(cmdline, 0);
    return app.exec();
}
