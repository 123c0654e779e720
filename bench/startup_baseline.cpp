// The start-up baseline: a trivial Qt program that shows a main window with the member list filled from
// the data file named on its command line, by the baselines' own loader; without one, the same window
// with its list empty.
#include "plainload.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* list = new QListWidget;
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    window.setCentralWidget(list);
    QListWidget deleted;
    deleted.setUniformItemSizes(true);
    // Without a file: the bare window, its list empty.
    if (argc > 1) kbbench::plainLoad(argv[1], *list, deleted);
    window.resize(482, 376);
    window.show();
    return app.exec();
}
