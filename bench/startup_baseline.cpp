// The start-up baseline: a trivial Qt program that shows a main window with the member list filled from
// the data file named on its command line, by the baselines' own loader.
#include "plainload.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QMainWindow window;
    auto* list = new QListWidget;
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    window.setCentralWidget(list);
    QListWidget deleted;
    deleted.setUniformItemSizes(true);
    kbbench::plainLoad(argv[1], *list, deleted);
    window.resize(482, 376);
    window.show();
    return app.exec();
}
