// The program: at most one argument, the data or group file to open.
#include "convert/newfile.h"
#include "mainwindow/application.h"
#include "platform/core/appdirs.h"
#include "platform/qt/qtseams.h"
#include "postal/postalcheck.h"
#include "print/printcommands.h"
#include "round/newyearwindow.h"
#include "search/searchcommands.h"
#include "side/infowindows.h"
#include "side/sidewindows.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaedebox"));

    // A relative path is taken against the directory the program was started in, before start-up
    // changes the working directory.
    const QStringList args = QApplication::arguments();
    const QString cmdline = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath() : QString();

    kb::QtMessageBox msg;
    kb::QtBeeper beeper;
    kb::QtInputBox input;
    kb::SystemClock clock;
    kb::Seams seams{&msg, &beeper, &input, &clock, nullptr};
    kb::QtFileNameDialog files(nullptr, msg, beeper);
    seams.files = &files;

    kb::Application program(seams, kb::programDir(), cmdline);
    if (!program.start()) return 0;
    kb::PrintCommands printing(program);
    // The address check, asked by the print run before a group print.
    kb::PostalCheckWindow postalCheck(program.window(), program.book(), program.inidir());
    printing.beforeGroupPrint = [&postalCheck](const std::vector<int>& records) {
        return postalCheck.askBeforePrint(records);
    };
    // The parent-list window takes over what the first load put into the stand-in lists.
    const auto side = kb::attachSideWindows(program.window(), program.book(), program.inidir());
    kb::InfoWindows info(program.window(), program.book(), program.settings().optstr[1], program.inidir());
    kb::SearchCommands search(program.window(), program.book(), *side);
    kb::NewYearCommands newyear(program.window(), program.book());
    msg.setParentWidget(&program.window());
    input.setParentWidget(&program.window());
    files.setParentWidget(&program.window());
    // A signal or the end of the desktop session ends the program as the exit command does.
    program.watchOutsideEnds();
    return app.exec();
}
