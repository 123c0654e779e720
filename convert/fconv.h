// The three windows of the conversion between data files and comma-separated text, all captioned
// "File Conversion": the direction window, the conversion window that reads a text file into a new data
// file (one row of options per column of the text), and the progress window that writes a data file out
// as text. Each conversion builds its target in memory and replaces the target file only when it ends.
#pragma once

#include "platform/core/seams.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace kb {

// The caption of the three windows and the title of their messages.
QString fconvCaption();

// fconv1: which way to convert.
class FconvDirection : public QDialog {
    Q_OBJECT
  public:
    explicit FconvDirection(QWidget* parent = nullptr);

    // 1 text to data, 2 data to text, 0 cancelled (or neither option chosen).
    int fconvmode() const { return mode_; }

    std::array<QRadioButton*, 2> fconvopt{};
    QPushButton* fcokcomm = nullptr;
    QPushButton* fccancelcomm = nullptr;

  private:
    int mode_ = 0;
};

// The files of one conversion: the source chosen and the target to create, both full paths, and the
// names the windows show.
struct FconvFiles {
    QString source, target;
    QString sourceName, targetName;
};

// fconv2: text to data. One row per column of the text's first line (six rows at least; more scroll),
// each with the column number, the options "Address", "Name", "Comments", "Off" and the column's item.
class FconvWindow : public QDialog {
    Q_OBJECT
  public:
    struct Row {
        QLabel* label1 = nullptr;
        QFrame* frame1 = nullptr;
        QRadioButton* option1 = nullptr;  // Address
        QRadioButton* option2 = nullptr;  // Name
        QRadioButton* option3 = nullptr;  // Comments
        QButtonGroup* options = nullptr;
        QPushButton* optoff = nullptr;
        QLineEdit* text1 = nullptr;
    };

    FconvWindow(const Seams& seams, QWidget* parent = nullptr);

    // Reads the first line of files.source and shows its items. False (after telling the user why)
    // when the file cannot be read, is empty or has too many columns: the window is then not shown.
    bool load(const FconvFiles& files);

    // The column count of the text, and the field of each column (0 none, 1 address, 2 name, 3 comment).
    int fconvcount() const { return count_; }
    const std::vector<int>& fconvcolumns() const { return columns_; }
    bool running() const { return running_; }

    // Cancel while idle; Break while converting (also Esc and closing the window).
    void reject() override;

    std::vector<Row> rows;
    QScrollArea* rowArea = nullptr;
    QCheckBox* skipFirst = nullptr;  // "1行目を読み飛ばす"
    QLabel* label2 = nullptr;
    QPushButton* okcomm = nullptr;
    QPushButton* cancelcomm = nullptr;

    // Called after each member converted, with the lines read so far (tests press Break from here).
    std::function<void(int)> afterEachMember;

  private:
    void buildRows(int count);
    void fitOptions(Row& row);
    void setColumn(int row, int field);
    void okClicked();
    void convert();

    Seams seams_;
    FconvFiles files_;
    int count_ = 0;
    std::vector<int> columns_;
    bool running_ = false;
    bool broken_ = false;
};

// fconv3: data to text, with the progress label and the button that reads "Break" until the end.
class FconvProgress : public QDialog {
    Q_OBJECT
  public:
    FconvProgress(const Seams& seams, QWidget* parent = nullptr);

    // The conversion starts when the window is shown (or when convert() is called).
    void setFiles(const FconvFiles& files) { files_ = files; }
    // Runs the conversion; true when the text file was written.
    bool convert();
    bool running() const { return running_; }

    void reject() override;

    QLabel* label1 = nullptr;
    QPushButton* command1 = nullptr;

    // Called after each record written, with the number written so far.
    std::function<void(int)> afterEachRecord;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString namesText() const;

    Seams seams_;
    FconvFiles files_;
    bool started_ = false;
    bool running_ = false;
    bool broken_ = false;
};

}  // namespace kb
