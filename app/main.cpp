// The program: at most one argument, the data or group file to open.
#include "convert/newfile.h"
#include "mainwindow/application.h"
#include "platform/core/appdirs.h"
#include "platform/qt/afterpaint.h"
#include "platform/qt/qtseams.h"
#include "print/printcommands.h"
#include "search/searchcommands.h"
#include "side/infowindows.h"
#include "side/sidewindows.h"

#include <QApplication>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <thread>

int main(int argc, char** argv) {
    // The first window's texts need the font configuration, whose reading (the configuration files and
    // the font caches) takes a good part of the start: it is read while the toolkit connects to the
    // display, and the toolkit then finds it read.
    std::thread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    fonts.join();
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
    // The parent-list window takes over what the first load put into the stand-in lists.
    const auto side = kb::attachSideWindows(program.window(), program.book(), program.inidir());
    // The info windows and the search commands show nothing in the first window: they are made once it
    // has been painted.
    std::unique_ptr<kb::InfoWindows> info;
    std::unique_ptr<kb::SearchCommands> search;
    kb::afterFirstPaint(&program.window(), [&] {
        info = std::make_unique<kb::InfoWindows>(program.window(), program.book(), program.settings().optstr[1],
                                                 program.inidir());
        search = std::make_unique<kb::SearchCommands>(program.window(), program.book(), *side);
    });
    msg.setParentWidget(&program.window());
    input.setParentWidget(&program.window());
    files.setParentWidget(&program.window());
    // A signal or the end of the desktop session ends the program as the exit command does.
    program.watchOutsideEnds();
    return app.exec();
}
