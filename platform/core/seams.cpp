/*
 * The scripted dialogs note each request before they answer it, then take the next reply from the
 * front of a queue that the test fills beforehand. An empty queue is no error: each dialog then
 * has a fixed reply. Message box and beeper also write to a journal when given one, so their
 * relative order can be checked.
 */
#include "seams.h"

namespace kb {

QString defaultTitle() {
    return QStringLiteral("SUMIKADO");
}

int firstButton(int style) {
    // The buttons sit in the low three bits, below the icon: 52 (YesNo + Exclamation) & 7 is 4,
    // which gives Yes.
    switch (style & 7) {
        case mb::OkOnly:
        case mb::OkCancel:
            return mb::Ok;
        case mb::AbortRetryIgnore:
            return mb::Abort;
        case mb::YesNoCancel:
        case mb::YesNo:
            return mb::Yes;
        case mb::RetryCancel:
            return mb::Retry;
    }
    return mb::Ok;
}

int ScriptedMessageBox::msgbox(const QString& text, int style, const QString& title) {
    shown.push_back({text, style, title});
    if (journal_) journal_->events << QStringLiteral("msgbox:") + text;
    if (answers.empty()) return firstButton(style);
    int a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedBeeper::beep() {
    ++count;
    if (journal_) journal_->events << QStringLiteral("beep");
}

std::optional<QString> ScriptedInputBox::inputbox(const QString& prompt, const QString&,
                                                  const QString& value) {
    prompts << prompt;
    if (answers.empty()) return value;
    // The front entry is copied out before pop_front destroys it.
    const bool cancelled = !answers.front().has_value();
    const QString text = cancelled ? QString() : *answers.front();
    answers.pop_front();
    if (cancelled) return std::nullopt;
    return text;
}

FileChoice ScriptedFileNameDialog::newfile(const QString& prompt, const QString& pattern, const QString& curdir) {
    asked.push_back({prompt, pattern, curdir});
    if (answers.empty()) return {};
    FileChoice c = answers.front();
    answers.pop_front();
    return c;
}

}  // namespace kb
