// A reference for the start with no file, beside the bare window: the same trivial main window, with the
// least text of the kinds the program's empty window shows before it is mapped. A menu bar of three
// Japanese titles in the interface face (its height needs them measured, and their glyphs come from a
// fallback face), a button and a group box titled in bold at 10.5 points, and an empty text box in
// IPAMincho at 15 pixels. It tells how much of the program's start is the toolkit setting up its fonts
// for Japanese text, which the bare window never does.
#include <QApplication>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* client = new QWidget;
    client->setFixedSize(480, 372);
    window.setCentralWidget(client);
    for (const QString& title : {QStringLiteral(u"ﾌｧｲﾙ(&F)"), QStringLiteral(u"編集(&E)"), QStringLiteral(u"ﾍﾙﾌﾟ(&H)")})
        window.menuBar()->addMenu(title)->addAction(QStringLiteral(u"新規作成(&N)..."));
    QFont bold = QApplication::font();
    bold.setPointSizeF(10.5);
    bold.setBold(true);
    auto* button = new QPushButton(QStringLiteral(u"親リスト"), client);
    button->setFont(bold);
    button->setGeometry(10, 5, 88, 21);
    auto* group = new QGroupBox(QStringLiteral(u"通信記録"), client);
    group->setFont(bold);
    group->setGeometry(4, 204, 97, 138);
    auto* box = new QPlainTextEdit(client);
    QFont mincho(QStringLiteral("IPAMincho"));
    mincho.setPixelSize(15);
    box->setFont(mincho);
    box->setGeometry(110, 60, 250, 100);
    window.adjustSize();
    window.show();
    return app.exec();
}
