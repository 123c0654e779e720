// The file-name dialog every file command uses: a drive list (the mounted volumes), a directory list,
// a file list filtered by the caller's pattern, a name box and a label naming the kind of file typed.
// It hands back the directory shown when it closed and the bare name as typed; only short names
// (8 characters, a dot, 3 characters) are accepted, but for a comma-separated text file.
#pragma once

#include "convert/filenames.h"
#include "platform/core/seams.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kb {

class NewFileDialog : public QDialog {
    Q_OBJECT

  public:
    // msg shows the invalid-name and drive messages and beeper sounds for an invalid name; both must
    // outlive the dialog. With a parent, the dialog opens at a fixed offset from the parent's window.
    NewFileDialog(MessageBox& msg, Beeper& beeper, QWidget* parent = nullptr);

    // The root paths of the mounted volumes that are directories, "/" first, then in path order.
    static QStringList mountedVolumeRoots();
    // Replaces the volumes the drive list offers (call before start); tests give folders of their own.
    void setVolumes(const QStringList& roots);
    QStringList volumes() const { return volumes_; }

    // Prepares one use: caption prompt, the file list's pattern (empty keeps the one it has), and the
    // directory to start in (the nearest existing one above it when it is gone). The name box is empty
    // and has the focus.
    void start(const QString& prompt, const QString& pattern, const QString& curdir);

    QString pattern() const { return pattern_; }
    // The directory shown, ending in the separator; empty after Cancel.
    QString newfilepath() const { return path_; }
    // The name chosen; empty unless the dialog was closed by OK with a valid name.
    QString newfilename() const { return name_; }
    FileChoice choice() const { return {path_, name_}; }

    // Cancel, Esc and closing the window: no name and no directory.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shows dir in the directory and file lists and selects its volume in the drive list. When dir
    // cannot be read, changes nothing and returns false with the system's text in *error.
    bool showDirectory(const QString& dir, QString* error);
    void fillDirectoryList(const QString& dir);
    void fillFileList();
    void selectDriveOf(const QString& dir);

    void openDirectoryItem(QListWidgetItem* item);
    void driveChosen(int index);
    void fileChosen(QListWidgetItem* item);
    void okClicked();

    MessageBox& msg_;
    Beeper& beeper_;

    QLabel* kindLabel_;
    QLineEdit* nameBox_;
    QComboBox* driveList_;
    QListWidget* dirList_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QListWidget* fileList_;

    QStringList volumes_;
    QString pattern_ = QStringLiteral("*");
    QString dir_;   // the directory shown, clean, without a trailing separator but for "/"
    QString path_;  // dir_ with the separator
    QString name_;
};

// The file-name dialog seam on NewFileDialog, shown modally. It remembers the last pattern, so a caller
// that gives none gets the file list it had before.
class QtFileNameDialog final : public FileNameDialog {
  public:
    QtFileNameDialog(QWidget* parent, MessageBox& msg, Beeper& beeper);
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    FileChoice newfile(const QString& prompt, const QString& pattern, const QString& curdir) override;

  private:
    QPointer<QWidget> parent_;
    MessageBox& msg_;
    Beeper& beeper_;
    QString pattern_ = QStringLiteral("*");
};

}  // namespace kb
