// The real seams: the message box with the classic style numbers and answer codes on QMessageBox, the
// system beep and the input box.
#pragma once

#include "platform/core/seams.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace kb {

class QtMessageBox final : public MessageBox {
  public:
    explicit QtMessageBox(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    using MessageBox::msgbox;
    int msgbox(const QString& text, int style, const QString& title) override;

    // The box msgbox shows for style, not yet shown: the style's buttons with Japanese captions (the
    // platform's button layout orders them), the first one the default, Esc on Cancel or No (on Abort
    // for Abort/Retry/Ignore, on OK when it is alone), and the default title when title is empty.
    static std::unique_ptr<QMessageBox> build(const QString& text, int style, const QString& title,
                                              QWidget* parent = nullptr);
    // The answer code (mb::Ok ... mb::No) of a standard button; mb::Cancel for any other.
    static int answerOf(QMessageBox::StandardButton button);

  private:
    QPointer<QWidget> parent_;
};

class QtBeeper final : public Beeper {
  public:
    void beep() override;
};

class QtInputBox final : public InputBox {
  public:
    explicit QtInputBox(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    std::optional<QString> inputbox(const QString& prompt, const QString& title,
                                    const QString& value) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace kb
