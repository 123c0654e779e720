#include "qtseams.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace kb {

namespace {

struct ButtonSet {
    std::vector<QMessageBox::StandardButton> buttons;  // in the classic order, the default first
    QMessageBox::StandardButton escape;
};

ButtonSet buttonsOf(int style) {
    using B = QMessageBox;
    switch (style & 7) {
        case mb::OkCancel:
            return {{B::Ok, B::Cancel}, B::Cancel};
        case mb::AbortRetryIgnore:
            return {{B::Abort, B::Retry, B::Ignore}, B::Abort};
        case mb::YesNoCancel:
            return {{B::Yes, B::No, B::Cancel}, B::Cancel};
        case mb::YesNo:
            return {{B::Yes, B::No}, B::No};
        case mb::RetryCancel:
            return {{B::Retry, B::Cancel}, B::Cancel};
    }
    return {{B::Ok}, B::Ok};
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case mb::Critical:
            return QMessageBox::Critical;
        case mb::Question:
            return QMessageBox::Question;
        case mb::Exclamation:
            return QMessageBox::Warning;
        case mb::Information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The captions a Japanese desktop shows on these buttons.
QString captionOf(QMessageBox::StandardButton b) {
    switch (b) {
        case QMessageBox::Cancel:
            return QStringLiteral(u"キャンセル");
        case QMessageBox::Abort:
            return QStringLiteral(u"中止(&A)");
        case QMessageBox::Retry:
            return QStringLiteral(u"再試行(&R)");
        case QMessageBox::Ignore:
            return QStringLiteral(u"無視(&I)");
        case QMessageBox::Yes:
            return QStringLiteral(u"はい(&Y)");
        case QMessageBox::No:
            return QStringLiteral(u"いいえ(&N)");
        default:
            return QStringLiteral("OK");
    }
}

// On the message box: a Ctrl+C that no button took puts the box's text on the clipboard.
class CopyText final : public QObject {
  public:
    explicit CopyText(QMessageBox* box) : QObject(box), box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(box_->text());
            return true;
        }
        return false;
    }

  private:
    QMessageBox* box_;
};

}  // namespace

std::unique_ptr<QMessageBox> QtMessageBox::build(const QString& text, int style, const QString& title,
                                                 QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(title.isEmpty() ? defaultTitle() : title);
    // Message texts are plain: a "<" in a file name must not turn the text into markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(iconOf(style));
    const ButtonSet set = buttonsOf(style);
    for (QMessageBox::StandardButton b : set.buttons) box->addButton(b)->setText(captionOf(b));
    box->setDefaultButton(set.buttons.front());
    box->setEscapeButton(set.escape);
    // Ctrl+C copies the message's text (the toolkit's box does this on Windows only), so that a message
    // can be pasted into a mail or a report as it stood.
    box->installEventFilter(new CopyText(box.get()));
    return box;
}

int QtMessageBox::answerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return mb::Ok;
        case QMessageBox::Abort:
            return mb::Abort;
        case QMessageBox::Retry:
            return mb::Retry;
        case QMessageBox::Ignore:
            return mb::Ignore;
        case QMessageBox::Yes:
            return mb::Yes;
        case QMessageBox::No:
            return mb::No;
        default:
            return mb::Cancel;
    }
}

int QtMessageBox::msgbox(const QString& text, int style, const QString& title) {
    std::unique_ptr<QMessageBox> box = build(text, style, title, parent_);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    const QMessageBox::StandardButton pressed =
        clicked ? box->standardButton(clicked) : buttonsOf(style).escape;
    return answerOf(pressed);
}

void QtBeeper::beep() {
    QApplication::beep();
}

std::optional<QString> QtInputBox::inputbox(const QString& prompt, const QString& title,
                                            const QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, title.isEmpty() ? defaultTitle() : title, prompt,
                                               QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace kb
