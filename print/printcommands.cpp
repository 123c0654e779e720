#include "printcommands.h"

#include "platform/qt/qtprinter.h"
#include "print/printrun.h"

namespace kb {

PrintCommands::PrintCommands(Application& app) : app_(app) {
    MainWindow& w = app_.window();
    AddressBook& ab = app_.book();
    Settings& settings = app_.settings();

    editor_ = std::make_unique<SenderEditor>(ab, settings, app_.takeSenderFile(), &w);
    faces_ = std::make_unique<PdfCardPrinter>(QString());
    fonts_ = std::make_unique<FontWindow>(ab, faces_.get(), &w);
    fonts_->setSenderEditor(editor_.get());
    fonts_->setVerticalOptions(&settings.kanjiDigits, &settings.fullKana);
    editor_->onFontWindow = [this] { fonts_->openForLastText(); };
    preview_ = std::make_unique<PreviewHolder>(settings.optstr[0], &w);
    w.addSideWindow(editor_.get());

    w.insatsu->setEnabled(true);
    QObject::connect(w.insatsu, &QPushButton::clicked, &w, [this] { print(); });
    w.myadd->setEnabled(true);
    QObject::connect(w.myadd, &QPushButton::clicked, &w, [this] { editor_->showBesideCard(app_.window()); });
    w.fontmenu->setEnabled(true);
    QObject::connect(w.fontmenu, &QAction::triggered, &w, [this] { fonts_->openForLastText(); });
    w.printset->setEnabled(true);
    QObject::connect(w.printset, &QAction::triggered, &w, [this] { showMargins(); });
    w.image2[1]->setEnabled(true);
    QObject::connect(w.image2[1], &QToolButton::clicked, &w, [this] { showPreview(); });

    app_.beforeShutdown = [this] {
        editor_->savesender();
        app_.settings().sender = FontSetting{editor_->font(), true};
    };
}

PrintCommands::~PrintCommands() {
    app_.beforeShutdown = nullptr;
    // The windows are children of the main window; they go before it does.
    margins_.reset();
    preview_.reset();
    fonts_.reset();
    editor_.reset();
}

std::unique_ptr<Printer> PrintCommands::defaultPrinter() {
    const QString folder = app_.book().curdir + QStringLiteral("print/");
    return makeDefaultPrinter(folder, nullptr, [this, folder](const QString& file) {
        if (toldPdf_ || !app_.book().seams.msg) return;
        toldPdf_ = true;
        app_.book().seams.msg->msgbox(
            QStringLiteral(u"プリンターが設定されていないため，はがきを PDF ファイルにしました．") +
                QStringLiteral("\r\n") + folder + QStringLiteral("\r\n") +
                QStringLiteral(u"（最初のファイル: ") + file.mid(folder.size()) + u'）',
            mb::Information, QStringLiteral(u"印刷"));
    });
}

void PrintCommands::print() {
    std::unique_ptr<Printer> printer = makePrinter ? makePrinter() : defaultPrinter();
    PrintRunContext c;
    c.window = &app_.window();
    c.book = &app_.book();
    c.margins = app_.settings().optstr[2];
    c.layout = preview_->layout();
    c.senderBox = &editor_->textBox();
    c.senderFont = editor_->font();
    c.printer = printer.get();
    c.postalBoxes = app_.settings().postalBoxes;
    c.kanjiDigits = app_.settings().kanjiDigits;
    c.fullKana = app_.settings().fullKana;
    printrun(c);
}

void PrintCommands::showMargins() {
    if (!margins_) {
        margins_ = std::make_unique<MarginWindow>(app_.settings().optstr[2], &app_.window());
        margins_->onPreview = [this] { showPreview(); };
        margins_->setPostalBoxes(&app_.settings().postalBoxes);
    }
    margins_->exec();
}

void PrintCommands::showPreview() {
    preview_->show();
}

}  // namespace kb
