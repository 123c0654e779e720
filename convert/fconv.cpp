#include "fconv.h"

#include "convert/csv/csvconvert.h"
#include "data/datafiles.h"
#include "data/fileops.h"
#include "data/record.h"
#include "data/textforms.h"
#include "platform/core/cp932.h"
#include "platform/core/eventpump.h"
#include "platform/core/paths.h"
#include "platform/core/recordfile.h"
#include "platform/qt/twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace kb {

namespace {

const QString crlf = QStringLiteral("\r\n");

// A first line of more items than this is no address book: a file that is not text at all, most likely.
constexpr int kMaxColumns = 1000;

void fixedDialog(QDialog* d, int width, int height) {
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint);
    d->setWindowTitle(fconvCaption());
    d->setFixedSize(px(width), px(height));
}

void placeBelow(QDialog* d, int left, int top) {
    if (d->parentWidget()) d->move(d->parentWidget()->window()->pos() + QPoint(px(left), px(top)));
}

QFont systemRegular() {
    QFont f = QApplication::font();
    f.setPointSizeF(10.5);
    return f;
}

void message(const Seams& seams, const QString& text, int style, const QString& title) {
    if (seams.msg) seams.msg->msgbox(text, style, title);
}

void cannotRead(const Seams& seams, const QString& path, const QString& why) {
    seams.beep();
    message(seams, path + crlf + QStringLiteral(u"を読み込めません．") + crlf + why, mb::Exclamation,
            fconvCaption());
}

void emptyFile(const Seams& seams, const QString& path) {
    seams.beep();
    message(seams, path + crlf + QStringLiteral(u"は空のファイルです．変換するデータがありません．"),
            mb::Exclamation, fconvCaption());
}

void cannotWrite(const Seams& seams, const QString& path, const QString& why) {
    seams.beep();
    message(seams, path + crlf + QStringLiteral(u"に書き込めませんでした．") + crlf + why, mb::Critical,
            fconvCaption());
}

// The read-error message, with what is wrong on which line and what the target holds now.
void readError(const Seams& seams, const QString& detail, int members, const QString& targetName) {
    seams.beep();
    QString text = QStringLiteral(u"処理中にエラーが発生しました．") + crlf +
                   QStringLiteral(u"CSV 形式のファイルをcheckしてください．") + crlf + detail;
    if (members > 0)
        text +=
            crlf +
            QStringLiteral(u"その前の %1 件のメンバーは %2 に変換しました．").arg(members).arg(targetName);
    message(seams, text, mb::Critical, QStringLiteral("CSV File Read Error"));
}

// One line of an item for a one-line box: its line ends as blanks.
QString itemText(const QByteArray& item) {
    QString s = cp932::decode(item);
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

}  // namespace

QString fconvCaption() {
    return QStringLiteral("File Conversion");
}

// ---- fconv1 ----

FconvDirection::FconvDirection(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fconv1"));
    fixedDialog(this, 2985, 1455);
    setFont(systemRegular());
    fconvopt[0] = new QRadioButton(QStringLiteral(u"CSV 形式 -> KDB 形式"), this);
    fconvopt[0]->setObjectName(QStringLiteral("fconvopt0"));
    fconvopt[0]->setGeometry(twipRect(120, 156, 2772, 312));
    fconvopt[1] = new QRadioButton(QStringLiteral(u"KDB 形式 -> CSV 形式"), this);
    fconvopt[1]->setObjectName(QStringLiteral("fconvopt1"));
    fconvopt[1]->setGeometry(twipRect(120, 600, 2772, 312));
    fconvopt[0]->setChecked(true);
    fcokcomm = new QPushButton(QStringLiteral("OK"), this);
    fcokcomm->setObjectName(QStringLiteral("fcokcomm"));
    fcokcomm->setGeometry(twipRect(120, 1056, 1188, 312));
    fcokcomm->setDefault(true);
    fccancelcomm = new QPushButton(QStringLiteral("Cancel"), this);
    fccancelcomm->setObjectName(QStringLiteral("fccancelcomm"));
    fccancelcomm->setGeometry(twipRect(1692, 1056, 1176, 312));
    setTabOrder(fconvopt[0], fconvopt[1]);
    setTabOrder(fconvopt[1], fcokcomm);
    setTabOrder(fcokcomm, fccancelcomm);
    placeBelow(this, 500, 1000);

    connect(fcokcomm, &QPushButton::clicked, this, [this] {
        mode_ = fconvopt[0]->isChecked() ? 1 : fconvopt[1]->isChecked() ? 2 : 0;
        accept();
    });
    connect(fccancelcomm, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { mode_ = 0; });
}

// ---- fconv2 ----

namespace {
constexpr int kRowPitch = 840, kDesignRows = 6;
// The window is one strip taller than designed: the check box "1行目を読み飛ばす" stands above the
// status label and the buttons, which keep their designed order and spacing.
constexpr int kSkipStrip = 360;
}  // namespace

FconvWindow::FconvWindow(const Seams& seams, QWidget* parent) : QDialog(parent), seams_(seams) {
    setObjectName(QStringLiteral("fconv2"));
    fixedDialog(this, 4710, 5805 + kSkipStrip);

    rowArea = new QScrollArea(this);
    rowArea->setObjectName(QStringLiteral("rowArea"));
    rowArea->setFrameShape(QFrame::NoFrame);
    rowArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowArea->setGeometry(twipRect(0, 0, 4710, kDesignRows * kRowPitch));
    rowArea->setWidgetResizable(false);

    skipFirst = new QCheckBox(QStringLiteral(u"1行目を読み飛ばす"), this);
    skipFirst->setObjectName(QStringLiteral("skipFirst"));
    skipFirst->setGeometry(twipRect(288, 5085, 4335, 300));

    label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(twipRect(285, 5085 + kSkipStrip, 4335, 255));
    okcomm = new QPushButton(QStringLiteral("OK"), this);
    okcomm->setObjectName(QStringLiteral("okcomm"));
    okcomm->setGeometry(twipRect(288, 5400 + kSkipStrip, 1068, 252));
    okcomm->setAutoDefault(false);
    cancelcomm = new QPushButton(QStringLiteral("Cancel"), this);
    cancelcomm->setObjectName(QStringLiteral("cancelcomm"));
    cancelcomm->setGeometry(twipRect(1632, 5400 + kSkipStrip, 1068, 252));
    cancelcomm->setAutoDefault(false);
    placeBelow(this, 500, 500);

    connect(okcomm, &QPushButton::clicked, this, &FconvWindow::okClicked);
    connect(cancelcomm, &QPushButton::clicked, this, &FconvWindow::reject);
}

void FconvWindow::buildRows(int count) {
    const int shown = std::max(count, kDesignRows);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("rows"));
    content->resize(px(4710), px(shown * kRowPitch));
    const QFont bold = systemBold();
    rows.assign(size_t(shown), Row{});
    for (int r = 0; r < shown; ++r) {
        Row& row = rows[size_t(r)];
        const int top = kRowPitch * r;
        row.label1 = new QLabel(QString::number(r + 1), content);
        row.label1->setObjectName(QStringLiteral("Label1_%1").arg(r));
        row.label1->setFont(bold);
        row.label1->setGeometry(twipRect(192, 120 + top, 204, 252));
        row.frame1 = new QFrame(content);
        row.frame1->setObjectName(QStringLiteral("Frame1_%1").arg(r));
        row.frame1->setFrameShape(QFrame::StyledPanel);
        row.frame1->setGeometry(twipRect(480, top, 3660, 405));
        row.option1 = new QRadioButton(QStringLiteral("Address"), row.frame1);
        row.option2 = new QRadioButton(QStringLiteral("Name"), row.frame1);
        row.option3 = new QRadioButton(QStringLiteral("Comments"), row.frame1);
        row.options = new QButtonGroup(row.frame1);
        int field = csv::AddressField;
        for (QRadioButton* b : {row.option1, row.option2, row.option3}) {
            b->setObjectName(QStringLiteral("Option%1_%2").arg(field).arg(r));
            b->setGeometry(twipRect(96 + 1152 * (field - 1), 120 - 40, 1100, 252 + 40));
            b->setAccessibleName(QStringLiteral("%1 %2").arg(b->text()).arg(r + 1));
            row.options->addButton(b, field);
            ++field;
        }
        connect(row.options, &QButtonGroup::idClicked, this, [this, r](int id) { setColumn(r, id); });
        row.optoff = new QPushButton(QStringLiteral("Off"), content);
        row.optoff->setObjectName(QStringLiteral("optoff%1").arg(r));
        row.optoff->setGeometry(twipRect(4125, 90 + top, 495, 300));
        row.optoff->setAccessibleName(QStringLiteral("Off %1").arg(r + 1));
        row.optoff->setAutoDefault(false);
        connect(row.optoff, &QPushButton::clicked, this, [this, r] { setColumn(r, 0); });
        row.text1 = new QLineEdit(content);
        row.text1->setObjectName(QStringLiteral("Text1_%1").arg(r));
        row.text1->setGeometry(twipRect(480, 390 + top, 4140, 405));
        row.text1->setReadOnly(true);
        row.text1->setAccessibleName(QStringLiteral(u"%1 列目").arg(r + 1));
        // Rows past the text's columns (a file of fewer than six) are there but take no choice.
        if (r >= count) {
            for (QWidget* w : {static_cast<QWidget*>(row.frame1), static_cast<QWidget*>(row.optoff)})
                w->setEnabled(false);
        }
    }
    rowArea->setWidget(content);
    if (shown > kDesignRows) {
        // The rows keep their places; the window grows by the scroll bar's width beside them.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rowArea);
        rowArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        rowArea->resize(px(4710) + bar, rowArea->height());
        setFixedSize(px(4710) + bar, height());
    } else {
        rowArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // Tab order: the text boxes, the options row by row, OK, Cancel, the check box, the Off buttons.
    QList<QWidget*> order;
    for (const Row& row : rows) order << row.text1;
    for (const Row& row : rows) order << row.option1 << row.option2 << row.option3;
    order << okcomm << cancelcomm << skipFirst;
    for (const Row& row : rows) order << row.optoff;
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

bool FconvWindow::load(const FconvFiles& files) {
    files_ = files;
    label2->setText(files.sourceName + QStringLiteral(" -> ") + files.targetName);
    QFile file(files.source);
    if (!openForReading(file)) {
        cannotRead(seams_, files.source, file.errorString());
        return false;
    }
    const csv::FirstLine first = csv::readFirstLine(file);
    switch (first.status) {
        case csv::FirstLine::Ok:
            break;
        case csv::FirstLine::Empty:
            emptyFile(seams_, files.source);
            return false;
        case csv::FirstLine::Failed:
            cannotRead(seams_, files.source, file.errorString());
            return false;
        case csv::FirstLine::Unclosed:
            readError(seams_, QStringLiteral(u"1 行目で始まる \" の引用が閉じていません．"), 0, {});
            return false;
    }
    if (first.items.size() > kMaxColumns) {
        seams_.beep();
        message(
            seams_,
            files.source + crlf +
                QStringLiteral(u"は 1 行目の項目が %1 個を超えるため，CSV 形式のファイルとして読めません．")
                    .arg(kMaxColumns),
            mb::Exclamation, fconvCaption());
        return false;
    }
    count_ = int(first.items.size());
    columns_.assign(size_t(count_), 0);
    buildRows(count_);
    for (int c = 0; c < count_; ++c) {
        QLineEdit* box = rows[size_t(c)].text1;
        box->setText(itemText(first.items[c]));
        // The beginning of an item tells which column it is; a line edit would show its end.
        box->setCursorPosition(0);
    }
    rows[0].text1->setFocus();
    return true;
}

void FconvWindow::setColumn(int row, int field) {
    if (row < 0 || row >= count_) return;
    columns_[size_t(row)] = field;
    if (field == 0) {
        QButtonGroup* g = rows[size_t(row)].options;
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons()) b->setChecked(false);
        g->setExclusive(true);
    }
}

void FconvWindow::okClicked() {
    if (running_) return;
    if (std::all_of(columns_.begin(), columns_.end(), [](int f) { return f == 0; })) {
        seams_.beep();
        if (!rows.empty()) rows[0].option1->setFocus();
        return;
    }
    convert();
}

void FconvWindow::convert() {
    running_ = true;
    broken_ = false;
    cancelcomm->setText(QStringLiteral("Break"));
    const QString wait = QStringLiteral("Wait a Minute!");
    label2->setText(wait);
    for (QWidget* w :
         {static_cast<QWidget*>(rowArea), static_cast<QWidget*>(okcomm), static_cast<QWidget*>(skipFirst)})
        w->setEnabled(false);

    QFile file(files_.source);
    csv::ImportResult result;
    if (!openForReading(file)) {
        result.status = csv::ImportResult::Failed;
        result.line = 1;
    } else {
        csv::ImportSettings settings;
        settings.columns = columns_;
        settings.skipFirstLine = skipFirst->isChecked();
        settings.date = seams_.clock ? todaytext(*seams_.clock) : dateText(QDate::currentDate());
        EventPump pump;
        int read = 0;
        result = csv::importText(file, settings, [&](int lines) {
            read = lines;
            if (afterEachMember) afterEachMember(lines);
            if (pump.maybeRun()) label2->setText(wait + QStringLiteral(u"  %1 行").arg(lines));
            return !broken_;
        });
        // The count as it ended, not as the last refresh left it.
        label2->setText(wait + QStringLiteral(u"  %1 行").arg(read));
    }
    running_ = false;

    if (result.status == csv::ImportResult::Broken) {
        QDialog::reject();
        return;
    }
    if (result.members > 0) {
        const QString why = saveToFile(files_.target, result.records);
        if (!why.isEmpty()) {
            cannotWrite(seams_, files_.target, why);
            QDialog::reject();
            return;
        }
        // An order file left from the data file this one replaced names the old members: opened with
        // it, the new members would be listed in the old file's order or not at all. Without it the
        // next open lists every new member in record order.
        const QString order =
            paths::resolveInDir(QFileInfo(files_.target).path(), orderFileName(files_.targetName));
        if (QFileInfo(order).isFile()) QFile::remove(order);
    }
    const QString line = QString::number(result.line);
    switch (result.status) {
        case csv::ImportResult::Done:
            if (result.members == 0) {
                seams_.beep();
                message(seams_, files_.source + crlf + QStringLiteral(u"には変換するメンバーがありません．"),
                        mb::Exclamation, fconvCaption());
            }
            break;
        case csv::ImportResult::WrongItemCount:
            readError(
                seams_,
                QStringLiteral(u"%1 行目の項目の数が 1 行目（%2 個）と違います．").arg(line).arg(count_),
                result.members, files_.targetName);
            break;
        case csv::ImportResult::Unclosed:
            readError(seams_, QStringLiteral(u"%1 行目で始まる \" の引用が閉じていません．").arg(line),
                      result.members, files_.targetName);
            break;
        case csv::ImportResult::Failed:
            readError(seams_, QStringLiteral(u"%1 行目を読み込めません．").arg(line), result.members,
                      files_.targetName);
            break;
        case csv::ImportResult::TooMany:
            seams_.beep();
            message(seams_,
                    QStringLiteral(u"データファイルに入るメンバーは %1 件までです．").arg(kMaxRecords) +
                        crlf + QStringLiteral(u"%1 行目から後は変換していません．").arg(line),
                    mb::Exclamation, fconvCaption());
            break;
        case csv::ImportResult::Broken:
            break;
    }
    // What the conversion had to change, told once.
    QStringList changed;
    if (result.members > 0 && result.replaced > 0)
        changed << QStringLiteral(u"Shift-JIS で表せない %1 個の文字を「〓」に置き換えました．")
                       .arg(result.replaced);
    if (result.truncated > 0)
        changed << QStringLiteral(u"%1 件のメンバーは項目が長すぎるため，欄に入る長さで切りました．")
                       .arg(result.truncated);
    if (!changed.isEmpty()) message(seams_, changed.join(crlf), mb::Information, fconvCaption());
    accept();
}

void FconvWindow::reject() {
    if (running_) {
        broken_ = true;
        return;
    }
    QDialog::reject();
}

// ---- fconv3 ----

FconvProgress::FconvProgress(const Seams& seams, QWidget* parent) : QDialog(parent), seams_(seams) {
    setObjectName(QStringLiteral("fconv3"));
    fixedDialog(this, 3525, 960);
    label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(twipRect(72, 156, 3420, 324));
    command1 = new QPushButton(QStringLiteral("Break"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(twipRect(900, 576, 1692, 312));
    placeBelow(this, 500, 1000);
    connect(command1, &QPushButton::clicked, this, &FconvProgress::reject);
}

QString FconvProgress::namesText() const {
    return files_.sourceName + QStringLiteral(" -> ") + files_.targetName;
}

void FconvProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, [this] { convert(); });
    }
}

bool FconvProgress::convert() {
    started_ = true;
    running_ = true;
    broken_ = false;
    const QString now = QStringLiteral("Converting Now:\n") + namesText();
    label1->setText(now);
    QFile file(files_.source);
    if (!openForReading(file)) {
        running_ = false;
        cannotRead(seams_, files_.source, file.errorString());
        QDialog::reject();
        return false;
    }
    EventPump pump;
    const csv::ExportResult result = csv::exportText(file, [&](int done, int total) {
        if (afterEachRecord) afterEachRecord(done);
        if (pump.maybeRun()) label1->setText(now + QStringLiteral("  %1 / %2").arg(done).arg(total));
        return !broken_;
    });
    running_ = false;
    switch (result.status) {
        case csv::ExportResult::Broken:
            QDialog::reject();
            return false;
        case csv::ExportResult::Failed:
            cannotRead(seams_, files_.source, file.errorString());
            QDialog::reject();
            return false;
        case csv::ExportResult::Done:
            break;
    }
    const QString why = saveToFile(files_.target, result.text);
    if (!why.isEmpty()) {
        cannotWrite(seams_, files_.target, why);
        QDialog::reject();
        return false;
    }
    label1->setText(QStringLiteral("Converted Completely:\n") + namesText());
    command1->setText(QStringLiteral("OK"));
    return true;
}

void FconvProgress::reject() {
    if (running_) {
        broken_ = true;
        return;
    }
    if (command1->text() == u"OK")
        accept();
    else
        QDialog::reject();
}

}  // namespace kb
