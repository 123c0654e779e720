// The program's seams to the user and the world: the message box (classic style numbers and answer
// codes), the beep, the input box and the clock. Each has a real implementation and a scripted one that
// records what was shown and answers what a test says.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace kb {

// Message box styles: buttons + icon, as the classic numbers add up.
namespace mb {
inline constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                     RetryCancel = 5;
inline constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
// Answers.
inline constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace mb

// The title a message shows when it names none.
QString defaultTitle();

class MessageBox {
  public:
    virtual ~MessageBox() = default;
    // Shows text with the buttons and icon of style under title; returns the answer code. The first
    // button is the default.
    virtual int msgbox(const QString& text, int style, const QString& title) = 0;
    int msgbox(const QString& text, int style = mb::OkOnly) { return msgbox(text, style, defaultTitle()); }
};

class Beeper {
  public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class InputBox {
  public:
    virtual ~InputBox() = default;
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<QString> inputbox(const QString& prompt, const QString& title,
                                            const QString& value) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

class SystemClock final : public Clock {
  public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock final : public Clock {
  public:
    explicit FixedClock(QDate d) : date(d) {}
    QDate today() const override { return date; }
    QDate date;
};

// The file-name dialog: the caller gives a caption, a pattern (empty keeps the last one) and the directory
// to start in, and gets back the directory shown when the dialog closed (ending in the separator) and the
// bare name as typed. An empty name means the user cancelled.
struct FileChoice {
    QString path;
    QString name;
    bool cancelled() const { return name.isEmpty(); }
};

class FileNameDialog {
public:
    virtual ~FileNameDialog() = default;
    virtual FileChoice newfile(const QString& prompt, const QString& pattern, const QString& curdir) = 0;
};

// A journal shared by the scripted seams, so a test can check the order of beeps and messages.
struct Journal {
    QStringList events;
};

class ScriptedMessageBox final : public MessageBox {
  public:
    struct Shown {
        QString text;
        int style;
        QString title;
    };
    explicit ScriptedMessageBox(Journal* journal = nullptr) : journal_(journal) {}
    using MessageBox::msgbox;
    int msgbox(const QString& text, int style, const QString& title) override;

    // Answers given in order; when none are left, the default (first) button of the style is pressed.
    std::deque<int> answers;
    std::vector<Shown> shown;

  private:
    Journal* journal_;
};

// The answer code of the first button of a style (what pressing Enter gives).
int firstButton(int style);

class ScriptedBeeper final : public Beeper {
  public:
    explicit ScriptedBeeper(Journal* journal = nullptr) : journal_(journal) {}
    void beep() override;
    int count = 0;

  private:
    Journal* journal_;
};

class ScriptedInputBox final : public InputBox {
  public:
    std::optional<QString> inputbox(const QString& prompt, const QString& title,
                                    const QString& value) override;
    std::deque<std::optional<QString>> answers;  // empty: the default value is accepted
    QStringList prompts;
};

class ScriptedFileNameDialog final : public FileNameDialog {
public:
    struct Asked {
        QString prompt, pattern, curdir;
    };
    FileChoice newfile(const QString& prompt, const QString& pattern, const QString& curdir) override;
    std::deque<FileChoice> answers;  // empty: cancelled
    std::vector<Asked> asked;
};

// The seams handed to code that talks to the user.
struct Seams {
    MessageBox* msg = nullptr;
    Beeper* beeper = nullptr;
    InputBox* input = nullptr;
    const Clock* clock = nullptr;
    FileNameDialog* files = nullptr;

    void beep() const {
        if (beeper) beeper->beep();
    }
};

// Scripted seams in one object, for tests.
struct ScriptedSeams {
    Journal journal;
    ScriptedMessageBox msg{&journal};
    ScriptedBeeper beeper{&journal};
    ScriptedInputBox input;
    FixedClock clock{QDate(2026, 12, 20)};
    ScriptedFileNameDialog files;
    Seams seams() { return Seams{&msg, &beeper, &input, &clock, &files}; }
};

}  // namespace kb
