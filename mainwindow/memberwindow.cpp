/*
 * Shows the address book's member list in its own window. The constructor lends the book a list
 * box and a caption hook before open loads a file, and closing the window saves the list state and
 * closes the book.
 */
#include "memberwindow.h"

#include "data/datafiles.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kb {

MemberWindow::MemberWindow(AddressBook& ab, QWidget* parent)
    : QWidget(parent), ab_(ab), list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Kaedebox(Ver 2.0)"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(360, 480);
    mainlist_ = std::make_unique<QtListBox>(list_);
    ab_.mainlist = mainlist_.get();
    ab_.hooks.setMainCaption = [this](const QString& caption) {
        setWindowTitle(caption.isEmpty() ? QStringLiteral("Kaedebox(Ver 2.0)") : caption);
    };
}

bool MemberWindow::open(const QString& path, int position) {
    return loaddata(ab_, path, position);
}

void MemberWindow::closeEvent(QCloseEvent* event) {
    if (ab_.isOpen()) {
        // Saving comes first, while the book is still open.
        saveliststate(ab_);
        closedata(ab_);
    }
    event->accept();
}

}  // namespace kb
