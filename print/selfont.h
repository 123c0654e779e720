// The font window (selfont): face, size and weight for the text box that last had the focus. Only faces
// the printer also offers in a vertical variant are listed, so every choice can print in vertical
// writing. After "設定" the box's stored text is laid out again in the new font; for the card's boxes the
// re-laid text is written back into the current member's record.
#pragma once

#include "data/addressbook.h"
#include "platform/core/printer.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include <array>

namespace kb {

class SenderEditor;

// The faces of a printer face list that have a vertical variant ("@" + name), without the "@", sorted
// (letter case aside, as a sorted list box orders them) and each once.
QStringList verticalFaces(const QStringList& printerFaces);

class FontWindow : public QDialog {
    Q_OBJECT
  public:
    // printer supplies the faces (read once, when the window is first opened); mainWindow is the window
    // it is placed against and its parent.
    FontWindow(AddressBook& ab, Printer* printer, QWidget* mainWindow);

    // The sender editor, whose box "設定" lays out again from the entry in use (null: none).
    void setSenderEditor(SenderEditor* editor) { sender_ = editor; }
    // The vertical-writing conversions, ticked and unticked in place (the window is modeless). Unset,
    // their check boxes are hidden and the window keeps its designed size.
    void setVerticalOptions(bool* kanjiDigits, bool* fullKana);
    // The automatic layout's vertical options, kept like those: two-digit runs side by side (縦中横) and
    // kanji numerals of the 十・百 form. Unset, their check boxes are hidden.
    void setLayoutOptions(bool* tateChuYoko, bool* kanjiTens);

    // The menu entry "ﾌｫﾝﾄ設定" and Ctrl+F in the sender editor: opens the window, modeless, for the last
    // text box, captioned with its tag; with no text box focused yet, a message instead.
    void openForLastText();
    // "設定": the face, size and weight go to the last text box, which is laid out again.
    void apply();
    // Shows the size and the weight of the last text box's font (each time the window becomes active).
    void refresh();

    QListWidget* list1 = nullptr;
    QLabel* label1 = nullptr;
    QLineEdit* text1 = nullptr;
    QCheckBox* check1 = nullptr;
    std::array<QPushButton*, 2> command1{};  // 0 "終了", 1 "設定"
    QCheckBox* kanjicheck = nullptr;         // "数字を漢数字に"
    QCheckBox* kanacheck = nullptr;          // "半角カナを全角に"
    QCheckBox* tcycheck = nullptr;           // "2桁の数字を縦中横に"
    QCheckBox* tenscheck = nullptr;          // "漢数字を十・百の形で"

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void load();
    QListWidgetItem* itemOfFace(const QString& face) const;
    void relay(TextBox* box);

    AddressBook& ab_;
    Printer* printer_;
    QWidget* main_;
    SenderEditor* sender_ = nullptr;
    bool* kanjiDigits_ = nullptr;
    bool* fullKana_ = nullptr;
    bool* tateChuYoko_ = nullptr;
    bool* kanjiTens_ = nullptr;
    void fitOptions();
    bool loaded_ = false;
};

}  // namespace kb
