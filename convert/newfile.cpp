#include "newfile.h"
#include "platform/qt/twips.h"
#include "platform/qt/windowplace.h"

#include "platform/core/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kb {

namespace {

constexpr int pathRole = Qt::UserRole;

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// The face of the three lists: the application font at 10.5 points, bold.
QFont listFont() {
    QFont f = QApplication::font();
    f.setPointSizeF(10.5);
    f.setBold(true);
    return f;
}

QString cleanDir(const QString& dir) {
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

// The system's text for why dir cannot be listed; empty when it can.
QString listingError(const QString& dir) {
    std::error_code ec;
    // Opening the iterator is the whole test: it fails for a missing or unreadable directory, and
    // the error_code form reports that instead of throwing.
    std::filesystem::directory_iterator it(std::filesystem::path(QFile::encodeName(dir).toStdString()), ec);
    return ec ? QString::fromLocal8Bit(ec.message()) : QString();
}

QString parentOf(const QString& dir) {
    const qsizetype i = dir.lastIndexOf(paths::separator);
    // "/home/a" gives "/home"; "/home" has its slash at 0 and gives "/", as does a text without a
    // slash. This lets the loop in nearestExisting end.
    return i <= 0 ? QStringLiteral("/") : dir.left(i);
}

// The existing directory nearest to dir: dir itself or the first one above it.
QString nearestExisting(QString dir) {
    while (!QFileInfo(dir).isDir() && dir != u"/") dir = parentOf(dir);
    return dir;
}

bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

NewFileDialog::NewFileDialog(MessageBox& msg, Beeper& beeper, QWidget* parent)
    : QDialog(parent), msg_(msg), beeper_(beeper) {
    setObjectName(QStringLiteral("newfile"));
    // A caption and a close button, nothing to minimise or maximise. The designed size is the smallest;
    // the dialog may be made larger, and its name box and lists grow with it (see layoutControls).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(px(3780), px(2625));

    kindLabel_ = new QLabel(this);
    kindLabel_->setObjectName(QStringLiteral("Label1"));

    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName(QStringLiteral("newfilebox"));
    nameBox_->setAccessibleName(QStringLiteral(u"ファイル名"));

    driveList_ = new QComboBox(this);
    driveList_->setObjectName(QStringLiteral("newfiledrive"));
    driveList_->setFont(listFont());

    dirList_ = new QListWidget(this);
    dirList_->setObjectName(QStringLiteral("newfiledir"));
    dirList_->setFont(listFont());
    dirList_->setUniformItemSizes(true);
    // Deep folders are cut short at the right rather than scrolled sideways: the list is narrow.
    dirList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dirList_->setTextElideMode(Qt::ElideRight);
    dirList_->setIconSize(QSize(12, 12));

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("newfileok"));

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("newfilecancel"));

    fileList_ = new QListWidget(this);
    fileList_->setObjectName(QStringLiteral("newfilelist"));
    fileList_->setFont(listFont());
    fileList_->setUniformItemSizes(true);
    fileList_->setSelectionMode(QAbstractItemView::SingleSelection);

    // Wide enough that each list shows a name of kListChars half-width characters (half as many
    // full-width ones) beside its icon and scroll bar.
    const QFontMetrics lists(listFont());
    const int frame = 2 * dirList_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                      dirList_->iconSize().width() + 8;
    const int wanted = lists.horizontalAdvance(QString(kListChars, u'0')) + frame;
    const int extra = std::max(0, wanted - px(1788));
    resize(minimumWidth() + extra * 3 / 2, minimumHeight() + extra / 2);
    layoutControls();

    setTabOrder(nameBox_, driveList_);
    setTabOrder(driveList_, dirList_);
    setTabOrder(dirList_, okButton_);
    setTabOrder(okButton_, cancelButton_);
    setTabOrder(cancelButton_, fileList_);

    // OK is the default button only while the name box or the file list has the focus; Enter in the
    // drive and directory lists is theirs (see eventFilter).
    okButton_->setDefault(true);
    for (QWidget* w : {static_cast<QWidget*>(nameBox_), static_cast<QWidget*>(driveList_),
                       static_cast<QWidget*>(dirList_), static_cast<QWidget*>(fileList_)})
        w->installEventFilter(this);

    connect(nameBox_, &QLineEdit::textChanged, this,
            [this](const QString& text) { kindLabel_->setText(fileKindLabel(text)); });
    connect(okButton_, &QPushButton::clicked, this, &NewFileDialog::okClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &NewFileDialog::reject);
    connect(dirList_, &QListWidget::itemDoubleClicked, this, &NewFileDialog::openDirectoryItem);
    connect(driveList_, &QComboBox::activated, this, &NewFileDialog::driveChosen);
    // A click, or moving the selection with the keys, copies the name; merely focusing the list
    // (which makes its first entry current without selecting it) does not.
    connect(fileList_, &QListWidget::itemClicked, this, &NewFileDialog::fileChosen);
    connect(fileList_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = fileList_->selectedItems();
        if (!selected.isEmpty()) fileChosen(selected.front());
    });
    connect(fileList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        fileChosen(item);
        okClicked();
    });

    setVolumes(mountedVolumeRoots());
}

QStringList NewFileDialog::mountedVolumeRoots() {
    QStringList roots;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& v : volumes) {
        // Single files bind-mounted into a container show up as volumes too.
        if (v.isValid() && QFileInfo(v.rootPath()).isDir()) roots << v.rootPath();
    }
    // With "/" in the list, volumeRootOf finds a root for any absolute path.
    if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
    return roots;
}

void NewFileDialog::setVolumes(const QStringList& roots) {
    QStringList sorted;
    for (const QString& r : roots) sorted << cleanDir(r);
    // cleanDir has already reduced "/mnt/usb/" to "/mnt/usb", so different spellings of one root
    // are merged here. volumeRootOf also relies on that clean form.
    sorted.removeDuplicates();
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        if ((a == u"/") != (b == u"/")) return a == u"/";
        return a < b;
    });
    volumes_ = sorted;
    driveList_->clear();
    for (const QString& r : volumes_) driveList_->addItem(r, r);
    if (!dir_.isEmpty()) selectDriveOf(dir_);
}

void NewFileDialog::start(const QString& prompt, const QString& pattern, const QString& curdir) {
    if (parentWidget())
        windowplace::placeWindow(this, parentWidget()->window()->pos() + QPoint(px(500), px(1000)));
    if (!pattern.isEmpty()) pattern_ = pattern;
    setWindowTitle(prompt);
    name_.clear();
    nameBox_->clear();

    const QString wanted = curdir.isEmpty() ? QDir::currentPath() : cleanDir(curdir);
    path_ = paths::withSeparator(wanted);
    QString error;
    if (!showDirectory(nearestExisting(wanted), &error)) showDirectory(QDir::rootPath(), &error);
    nameBox_->setFocus();
}

// Tests the directory before touching any member, so a failure leaves dir_, path_ and the lists as
// they were, with the reason in error, which must not be null. dir_ has to be set before
// fillFileList, which reads it.
bool NewFileDialog::showDirectory(const QString& dir, QString* error) {
    const QString clean = cleanDir(dir);
    *error = listingError(clean);
    if (!error->isEmpty()) return false;
    dir_ = clean;
    path_ = paths::withSeparator(dir_);
    fillDirectoryList(dir_);
    fillFileList();
    selectDriveOf(dir_);
    return true;
}

// The directories from the volume's root down to dir, each opened, and dir's own subdirectories below
// them; dir is the current entry. Every entry holds its full path.
void NewFileDialog::fillDirectoryList(const QString& dir) {
    QString root = volumeRootOf(dir, volumes_);
    if (root.isEmpty()) root = QStringLiteral("/");
    // For /mnt/usb/a/b on the volume /mnt/usb the rest is "/a/b", giving a at level 1 and b at
    // level 2 under the root; the subdirectories of b follow at level 3.
    const QStringList below = dir.mid(root.size()).split(paths::separator, Qt::SkipEmptyParts);

    const QIcon opened = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [&](const QString& text, const QString& path, int level, const QIcon& icon) {
        // Passing dirList_ as the parent appends the item and makes the list its owner. The text
        // is indented by two spaces a level, so the path has to be kept separately in pathRole.
        auto* item = new QListWidgetItem(icon, QString(level * 2, u' ') + text, dirList_);
        item->setData(pathRole, path);
    };

    const QSignalBlocker blocker(dirList_);
    dirList_->clear();
    QString path = root;
    add(root, root, 0, opened);
    int level = 0;
    for (const QString& part : below) {
        path = paths::withSeparator(path) + part;
        add(part, path, ++level, opened);
    }
    // Taken before the subdirectories are added, so this is the row of dir itself.
    const int current = dirList_->count() - 1;
    const QFileInfoList subdirs =
        QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : subdirs)
        add(fi.fileName(), paths::withSeparator(dir) + fi.fileName(), level + 1, closed);
    dirList_->setCurrentRow(current);
}

void NewFileDialog::fillFileList() {
    // With the signals blocked, the selection handler does not run during the refill and the name
    // box keeps its text when the directory changes.
    const QSignalBlocker blocker(fileList_);
    fileList_->clear();
    const QStringList files = QDir(dir_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files) {
        if (matchesFilePattern(f, pattern_)) fileList_->addItem(f);
    }
}

void NewFileDialog::selectDriveOf(const QString& dir) {
    const int i = driveList_->findData(volumeRootOf(dir, volumes_));
    // findData gives -1 when the root is not in the box, which then keeps its selection.
    if (i >= 0) driveList_->setCurrentIndex(i);
}

void NewFileDialog::openDirectoryItem(QListWidgetItem* item) {
    if (!item) return;
    // The path is copied because a successful showDirectory clears the list and deletes item; item
    // must not be used after that call.
    const QString dir = item->data(pathRole).toString();
    if (dir == dir_) return;
    QString error;
    if (!showDirectory(dir, &error)) {
        msg_.msgbox(error);
        return;
    }
    fileList_->setFocus();
}

void NewFileDialog::driveChosen(int index) {
    const QString root = driveList_->itemData(index).toString();
    // Choosing the volume already shown keeps the current directory and just moves the focus. The
    // roots are compared, as a plain prefix test would find every absolute path under "/".
    if (root != volumeRootOf(dir_, volumes_)) {
        // A volume's current directory is the program's own when that lies on it, else its root.
        const QString cwd = cleanDir(QDir::currentPath());
        const QString target = volumeRootOf(cwd, volumes_) == root ? cwd : root;
        QString error;
        if (!showDirectory(target, &error)) {
            msg_.msgbox(error);
            // The box already shows the drive just chosen, while dir_ is unchanged after the
            // failure, so the selection is put back to match it.
            selectDriveOf(dir_);
        }
    }
    dirList_->setFocus();
}

// A click may arrive here twice, through itemClicked and through the selection change, which just
// sets the same text again. itemClicked is still needed for a click on an entry already selected,
// since that changes no selection.
void NewFileDialog::fileChosen(QListWidgetItem* item) {
    if (item) nameBox_->setText(item->text());
}

void NewFileDialog::okClicked() {
    const QString text = nameBox_->text();
    if (text.endsWith(paths::separator)) {
        // A directory rather than a file: no choice, but the directory shown is kept.
        name_.clear();
        // done is called directly because reject in this class would also clear path_, and with it
        // the directory to be kept.
        QDialog::done(QDialog::Rejected);
        return;
    }
    // An empty box is accepted: it lacks the text-file endings, so the short-name rule applies and
    // lets it pass, and the dialog closes with name_ empty.
    if (!isAcceptedName(text, pattern_)) {
        beeper_.beep();
        msg_.msgbox(QStringLiteral(u"ファイル名が不適当です") + QStringLiteral("\r\n") + kShortNameRule,
                    mb::OkOnly | mb::Exclamation, QStringLiteral("Error Message"));
        nameBox_->setFocus();
        // The refused text stays in the box with the cursor at its end, so the user can correct it
        // rather than type it again.
        nameBox_->deselect();
        nameBox_->setCursorPosition(int(text.size()));
        return;
    }
    name_ = text;
    accept();
}

// Cancel, Esc and the close button all end here. Clearing path_ as well as name_ sets this apart
// from OK on a directory, which leaves path_ filled.
void NewFileDialog::reject() {
    name_.clear();
    path_.clear();
    QDialog::reject();
}

void NewFileDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

void NewFileDialog::layoutControls() {
    // At the smallest size every control is where it was designed. What the dialog has beyond it goes to
    // the label and the name box (OK and Cancel keep to the right edge) and to the lists: of the width,
    // two thirds to the drive and directory column (folder names are long, file names short) and a third
    // to the file list, the height to all the lists.
    const int dw = std::max(0, width() - minimumWidth()), dh = std::max(0, height() - minimumHeight());
    const int left = dw * 2 / 3;
    kindLabel_->setGeometry(twipsRect(72, 72, 3684, 264).adjusted(0, 0, dw, 0));
    nameBox_->setGeometry(twipsRect(72, 396, 1992, 336).adjusted(0, 0, dw, 0));
    okButton_->setGeometry(twipsRect(2124, 396, 732, 336).translated(dw, 0));
    cancelButton_->setGeometry(twipsRect(2952, 396, 744, 336).translated(dw, 0));
    driveList_->setGeometry(twipsRect(72, 828, 1824, 312).adjusted(0, 0, left, 0));
    dirList_->setGeometry(twipsRect(72, 1188, 1788, 1224).adjusted(0, 0, left, dh));
    fileList_->setGeometry(twipsRect(1944, 792, 1740, 1752).adjusted(left, 0, dw, dh));
}

bool NewFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Runs when one of the four watched widgets gains the focus; the event itself still goes
        // on to the widget.
        okButton_->setDefault(watched == nameBox_ || watched == fileList_);
    } else if (isEnter(event) && watched == dirList_) {
        openDirectoryItem(dirList_->currentItem());
        // Returning true consumes the key, so neither the list nor the default button of the
        // dialog sees it. An empty current item is harmless, as openDirectoryItem ignores null.
        return true;
    } else if (isEnter(event) && watched == driveList_) {
        driveChosen(driveList_->currentIndex());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QtFileNameDialog::QtFileNameDialog(QWidget* parent, MessageBox& msg, Beeper& beeper)
    : parent_(parent), msg_(msg), beeper_(beeper) {}

FileChoice QtFileNameDialog::newfile(const QString& prompt, const QString& pattern, const QString& curdir) {
    // The pattern is remembered here across calls because the dialog is new each time; an empty
    // argument repeats the last one.
    if (!pattern.isEmpty()) pattern_ = pattern;
    NewFileDialog dialog(msg_, beeper_, parent_);
    dialog.start(prompt, pattern_, curdir);
    dialog.exec();
    // The answer is read from the dialog's members rather than from the result of exec, and has to
    // be taken before the local dialog is destroyed.
    return dialog.choice();
}

}  // namespace kb
