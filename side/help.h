// The help window ("KDB Help"), which shows one section of the help text file at a time, and the about
// box. The Help menu's nine items and its version item are wired to them by InfoWindows.
#pragma once

#include "data/addressbook.h"
#include "side/core/helptext.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kb {

class MainWindow;

// Modeless; the text box always fills it. Edits typed into the text are not kept.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* owner);

    static constexpr int kWidth = 5340, kHeight = 6210;  // twips

    QPlainTextEdit* text1 = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Shows section i of the help text in the help window.
class HelpCommands {
  public:
    // The help text is inidir's kdmanual.txt, or the one the program ships when inidir has none.
    HelpCommands(MainWindow& win, AddressBook& ab, QString inidir);
    ~HelpCommands();
    HelpCommands(const HelpCommands&) = delete;
    HelpCommands& operator=(const HelpCommands&) = delete;

    // Help menu item i (0 to 8). Shows nothing when the file cannot be opened (the user is told why) or
    // holds no such section.
    void showSection(int item);

    // The help file's path: inidir's, else the first shipped one found, else inidir's (to report).
    QString helpPath() const;

    HelpWindow* window() const { return window_; }
    const HelpSections& sections() const { return sections_; }

  private:
    MainWindow& win_;
    AddressBook& ab_;
    QString inidir_;
    HelpSections sections_;
    QPointer<HelpWindow> window_;
    // Set once the user has been told that the help file's long lines were cut (told once per run).
    bool toldLongLines_ = false;
};

// The about box: the program's icon, its name and version, what it is, the tool it was made with, a
// credit line and the licence, all centred, and "OK".
class AboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* owner);

    static constexpr int kWidth = 4260, kHeight = 2985;  // twips

    // The lines from top to bottom.
    QStringList lines() const;
    QPushButton* ok = nullptr;

  private:
    QList<QLabel*> lines_;
};

}  // namespace kb
