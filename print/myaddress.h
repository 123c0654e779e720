// The sender editor (window "myaddress"): one entry of the open sender file in a text box, paging
// through the entries with a scroll bar or Ctrl+Up/Down, adding and deleting entries, and making a new
// sender file or opening another one. Its text box is the sender box of the card: the print run prints
// its displayed lines in its font.
#pragma once

#include "data/addressbook.h"
#include "data/senderfile.h"
#include "mainwindow/settings.h"
#include "platform/qt/qttextbox.h"

#include <QFileSystemWatcher>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace kb {

class MainWindow;

// The name a sender file gets from what was typed in the file-name dialog: everything after the first
// "." becomes "MYD", a name without a dot gets ".MYD"; the name is upper-cased.
QString senderFileName(const QString& typed);

class SenderEditor : public QWidget {
    Q_OBJECT
  public:
    // Takes over the open sender file (it may be null: the editor then shows nothing and writes nothing)
    // and works on settings.myadfile and settings.myadindex; the sender font of settings, when it names
    // one, becomes the text box's font. The box is registered as ab.boxes.sendertext. The window starts
    // hidden, showing the entry in use.
    SenderEditor(AddressBook& ab, Settings& settings, std::unique_ptr<SenderFile> file,
                 QWidget* parent = nullptr);
    ~SenderEditor() override;

    // Reads entry myadindex into myadrec and shows it; brings the scroll bar's range and value up to date.
    // False, the box left as it was, when the entry could not be read.
    bool showsender();
    // Writes the box's text into the entry in use when the user edited it and it differs from the stored
    // text. An empty text is never saved. False while the box holds an edit that could not be written
    // (the sender file changed by another program, a failed write).
    bool savesender();
    // The box shows the stored text of the entry in use again, laid out anew (undo, and after a font
    // change); nothing is read or written.
    void relayStoredText();

    // The commands: Command1 0 and 1, Command2 0 to 2.
    void newSenderFile();
    void openSenderFile();
    void addEntry();
    void deleteEntry();
    void closeEditor();

    // Moves the window beside the card's comment box of main, as the main window's "差出人住所" button
    // places it; showBesideCard also shows and activates it.
    void placeBesideCard(const MainWindow& main);
    void showBesideCard(const MainWindow& main);

    TextBox& textBox() { return *box_; }
    QtTextBox& qtTextBox() { return *box_; }
    FontSpec font() const { return box_->font(); }
    SenderFile* senderFile() { return file_.get(); }
    int myadcount() const { return file_ ? file_->count() : 0; }
    const SenderRecord& myadrec() const { return myadrec_; }

    // Ctrl+F in the text box: the application opens the font window for the last text box.
    std::function<void()> onFontWindow;

    std::array<QPushButton*, 2> command1{};  // "New", "Open"
    std::array<QPushButton*, 3> command2{};  // "追加", "削除", "終了"
    QPlainTextEdit* text1 = nullptr;
    QScrollBar* vscroll1 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void load();
    void chooseFile(bool makeNew);
    // After a new or opened file has become the sender file: the settings, the directories, entry 1.
    void useFile(std::unique_ptr<SenderFile> file, const QString& path, const QString& dir);
    void scrolled(int value);
    void updateRange();
    // While the window is shown, the sender file and its folder are watched.
    void watchFile();
    // Looks at the sender file after the watch or a failed read told of something; a change not yet told
    // is told.
    void noticeChange();
    // Tells the user that another program changed the sender file; an edit in the box is put on the
    // clipboard and kept in the box. Offers to open the file again where it can be.
    void tellChange(FileChange change);
    void reopenFile(bool edited);
    bool textKey(QKeyEvent* key);
    void setBoxColours(bool focused);
    void notetext(TextBox* box);
    void message(const QString& text, int style, const QString& title);

    AddressBook& ab_;
    Settings& settings_;
    std::unique_ptr<SenderFile> file_;
    std::unique_ptr<QtTextBox> box_;
    SenderRecord myadrec_;
    // The box's text as last shown or saved, as the widget reports it. While the box still holds it, the
    // entry's bytes are left alone: re-encoding what is shown would turn bytes CP932 cannot show into 〓
    // and drop a lone lead byte at the text's end.
    QString shownText_;

    QFileSystemWatcher watcher_;
    // The watch's reports come in bursts (a rename tells the folder and the file): the file is looked at
    // once they stop.
    QTimer changeTimer_;
    FileChange told_ = FileChange::None;
    bool asking_ = false;
};

}  // namespace kb
