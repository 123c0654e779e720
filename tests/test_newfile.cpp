// The file-name dialog: the name rules as tables, then the real dialog driven with keys and the mouse.
#include "convert/filenames.h"
#include "convert/newfile.h"
#include "platform/core/paths.h"
#include "testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace kb;

TEST(ShortName, EightDotThreeRules) {
    struct Case {
        const char16_t* name;
        bool valid;
    };
    const Case cases[] = {
        {u"ABCDEFGH", true},
        {u"ABCDEFGHI", false},      // nine characters, no dot
        {u"ABCDEFGH.dad", true},    // dot at position 9
        {u"ABCDEFGHI.dad", false},  // dot at position 10
        {u"addr.dadx", false},      // four after the dot
        {u"a.b.c", true},           // the second dot is one of the three
        {u"ab.cd.e", false},
        {u"addr.", true},
        {u"住所録住所録住所.dad", true},  // characters, not bytes
        {u"住所録住所録住所録", false},
        {u"a:b", false},
        {u"a\\b", false},
        {u"a*.dad", false},
        {u"a?.dad", false},
        {u"a,b", false},
        {u"a;b", false},
        {u"a/b", false},
        {u"a>b", false},
        {u"a<b", false},
        {u"a b.dad", true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(isValidShortName(name), c.valid) << name.toStdString();
    }
}

TEST(FileKind, LabelFromTheLastFourCharacters) {
    struct Case {
        const char16_t* name;
        const char16_t* label;
    };
    const Case cases[] = {
        {u"SENDER.MYD", u"差出人住所データ"},
        {u"list.csv", u"ＣＳＶ形式データ"},
        {u"addr.Dad", u"住所録親データ"},
        {u".GAD", u"住所録子(Group)データ"},
        {u"gad", u""},
        {u"GAD.", u""},
        {u"addr.txt", u""},
        {u"dad", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(fileKindLabel(name), QString::fromUtf16(c.label)) << name.toStdString();
    }
}

TEST(FilePattern, WildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"ADDR.DAD", "*.?ad", true},     {"group.gad", "*.?ad", true},  {"addr.dad.bak", "*.?ad", false},
        {"list.csv", "*.?ad", false},    {"sender.myd", "*.MYD", true}, {"x.gad", "*.dad;*.gad", true},
        {"x.csv", "*.dad; *.csv", true}, {"anything", "*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesFilePattern(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)), c.match)
            << c.name << " " << c.pattern;
    }
}

TEST(VolumeRoot, LongestRootAboveThePath) {
    const QStringList roots{QStringLiteral("/"), QStringLiteral("/work"), QStringLiteral("/work/usb")};
    EXPECT_EQ(volumeRootOf(QStringLiteral("/work/usb/data"), roots), QStringLiteral("/work/usb"));
    EXPECT_EQ(volumeRootOf(QStringLiteral("/work"), roots), QStringLiteral("/work"));
    EXPECT_EQ(volumeRootOf(QStringLiteral("/workshop"), roots), QStringLiteral("/"));
    EXPECT_EQ(volumeRootOf(QStringLiteral("/home"), {QStringLiteral("/work")}), QString());
}

namespace {

void type(QWidget* w, const char* ascii) {
    QTest::keyClicks(w, QString::fromLatin1(ascii));
}

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text().trimmed();
    return out;
}

QListWidgetItem* itemWithPath(const QListWidget* list, const QString& path) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == path) return list->item(i);
    }
    return nullptr;
}

// A real double-click: a click, then the second press the system reports as a double-click.
void doubleClick(QListWidget* list, QListWidgetItem* item) {
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

QListWidgetItem* itemWithText(const QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// A data folder with files of each kind and two subfolders, and the dialog shown on it with the
// open-file pattern.
struct Shown {
    ScriptedSeams s;
    kbtest::TempDir tmp;
    QString dir = QDir::cleanPath(tmp.dir.path());
    NewFileDialog dlg{s.msg, s.beeper};
    QLabel* label = dlg.findChild<QLabel*>(QStringLiteral("Label1"));
    QLineEdit* box = dlg.findChild<QLineEdit*>(QStringLiteral("newfilebox"));
    QComboBox* drives = dlg.findChild<QComboBox*>(QStringLiteral("newfiledrive"));
    QListWidget* dirs = dlg.findChild<QListWidget*>(QStringLiteral("newfiledir"));
    QPushButton* ok = dlg.findChild<QPushButton*>(QStringLiteral("newfileok"));
    QPushButton* cancel = dlg.findChild<QPushButton*>(QStringLiteral("newfilecancel"));
    QListWidget* files = dlg.findChild<QListWidget*>(QStringLiteral("newfilelist"));

    explicit Shown(const QStringList& volumes = {QStringLiteral("/")}) {
        for (const char* f : {"ADDR.DAD", "group.gad", "list.csv", "notes.txt"})
            kbtest::writeBytes(tmp.file(QString::fromLatin1(f)), "x");
        QDir(dir).mkpath(QStringLiteral("Sub"));
        QDir(dir).mkpath(QStringLiteral("archive"));
        kbtest::writeBytes(tmp.file(QStringLiteral("Sub/inner.dad")), "x");
        QStringList roots = volumes;
        for (QString& r : roots) r.replace(QStringLiteral("$TMP"), dir);
        dlg.setVolumes(roots);
        dlg.start(QStringLiteral("Enter a File Name."), QStringLiteral("*.?ad"), tmp.path());
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    QString currentDir() const { return dirs->currentItem()->data(Qt::UserRole).toString(); }
    void chooseDrive(const QString& root) {
        const int i = drives->findData(root);
        ASSERT_GE(i, 0) << root.toStdString();
        drives->setCurrentIndex(i);
        Q_EMIT drives->activated(i);
    }
};

}  // namespace

TEST(NewFileDialog, ControlsLaidOutFromTwips) {
    ScriptedSeams s;
    QWidget main;
    main.move(100, 200);
    NewFileDialog dlg(s.msg, s.beeper, &main);
    const kbtest::TempDir tmp;
    dlg.start(QStringLiteral(u"新規ファイル名入力"), QStringLiteral("*.dad"), tmp.path());

    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(u"新規ファイル名入力"));
    EXPECT_EQ(dlg.pos(), main.pos() + QPoint(33, 67));
    EXPECT_EQ(dlg.minimumSize(), QSize(252, 175));
    EXPECT_EQ(dlg.maximumSize(), QSize(252, 175));
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    struct Control {
        const char* name;
        QRect rect;
        bool listFont;
    };
    const Control controls[] = {
        {"Label1", {5, 5, 246, 18}, false},         {"newfilebox", {5, 26, 133, 22}, false},
        {"newfiledrive", {5, 55, 122, 21}, true},   {"newfiledir", {5, 79, 119, 82}, true},
        {"newfileok", {142, 26, 49, 22}, false},    {"newfilecancel", {197, 26, 50, 22}, false},
        {"newfilelist", {130, 53, 116, 117}, true},
    };
    QWidgetList tabbable;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = dlg.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.rect);
        if (c.listFont) {
            EXPECT_TRUE(w->font().bold());
            EXPECT_EQ(w->font().pointSizeF(), 10.5);
        }
        if (w->focusPolicy() & Qt::TabFocus) tabbable << w;
    }
    // Tab goes through the controls in the order above (the label takes no focus).
    ASSERT_EQ(tabbable.size(), 6);
    for (qsizetype i = 0; i + 1 < tabbable.size(); ++i) {
        QWidget* next = tabbable[i]->nextInFocusChain();
        while (!tabbable.contains(next)) next = next->nextInFocusChain();
        EXPECT_EQ(next, tabbable[i + 1]) << tabbable[i]->objectName().toStdString();
    }
}

TEST(NewFileDialog, OpensOnCurdirWithTheMatchingFilesAndTheNameBoxFocused) {
    Shown t;
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.path());
    EXPECT_EQ(texts(t.files), (QStringList{QStringLiteral("ADDR.DAD"), QStringLiteral("group.gad")}));
    EXPECT_EQ(t.currentDir(), t.dir);
    // The way up (every folder above, from the root) comes before the subfolders.
    EXPECT_EQ(t.dirs->item(0)->data(Qt::UserRole).toString(), QStringLiteral("/"));
    EXPECT_NE(itemWithPath(t.dirs, QFileInfo(t.dir).path()), nullptr);
    EXPECT_EQ(texts(t.dirs).mid(t.dirs->currentRow() + 1),
              (QStringList{QStringLiteral("archive"), QStringLiteral("Sub")}));
    EXPECT_EQ(t.drives->currentData().toString(), QStringLiteral("/"));
    EXPECT_EQ(QApplication::focusWidget(), t.box);
    EXPECT_TRUE(t.ok->isDefault());
    EXPECT_TRUE(t.box->text().isEmpty());
}

TEST(NewFileDialog, KindLabelFollowsTheTypedName) {
    Shown t;
    type(t.box, "ab.GAD");
    EXPECT_EQ(t.label->text(), QStringLiteral(u"住所録子(Group)データ"));
    QTest::keyClick(t.box, Qt::Key_Backspace);
    QTest::keyClick(t.box, Qt::Key_Backspace);
    QTest::keyClick(t.box, Qt::Key_Backspace);
    EXPECT_EQ(t.box->text(), QStringLiteral("ab."));
    EXPECT_TRUE(t.label->text().isEmpty());
}

TEST(NewFileDialog, EnterInTheNameBoxReturnsTheNameAsTypedInTheDirectoryShown) {
    Shown t;
    type(t.box, "ABCDEFGH.dad");
    QTest::keyClick(t.box, Qt::Key_Return);
    EXPECT_FALSE(t.dlg.isVisible());
    EXPECT_EQ(t.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(t.dlg.newfilename(), QStringLiteral("ABCDEFGH.dad"));
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.path());
}

TEST(NewFileDialog, ClickCopiesAFileNameAndDoubleClickReturnsIt) {
    Shown t;
    type(t.box, "typed.dad");
    QListWidgetItem* group = itemWithText(t.files, QStringLiteral("group.gad"));
    ASSERT_NE(group, nullptr);
    QTest::mouseClick(t.files->viewport(), Qt::LeftButton, {}, t.files->visualItemRect(group).center());
    EXPECT_EQ(t.box->text(), QStringLiteral("group.gad"));
    EXPECT_TRUE(t.dlg.isVisible());
    EXPECT_TRUE(t.ok->isDefault());

    QListWidgetItem* addr = itemWithText(t.files, QStringLiteral("ADDR.DAD"));
    ASSERT_NE(addr, nullptr);
    doubleClick(t.files, addr);
    EXPECT_FALSE(t.dlg.isVisible());
    EXPECT_EQ(t.dlg.choice().name, QStringLiteral("ADDR.DAD"));
    EXPECT_EQ(t.dlg.choice().path, t.tmp.path());
}

TEST(NewFileDialog, EnterInTheDirectoryListOpensTheDirectoryAndStaysOpen) {
    Shown t;
    type(t.box, "new.dad");
    t.dirs->setFocus();
    EXPECT_FALSE(t.ok->isDefault());
    t.dirs->setCurrentItem(itemWithPath(t.dirs, t.dir + QStringLiteral("/Sub")));
    QTest::keyClick(t.dirs, Qt::Key_Return);

    EXPECT_TRUE(t.dlg.isVisible());
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.file(QStringLiteral("Sub/")));
    EXPECT_EQ(t.currentDir(), t.dir + QStringLiteral("/Sub"));
    EXPECT_EQ(texts(t.files), QStringList{QStringLiteral("inner.dad")});
    EXPECT_EQ(QApplication::focusWidget(), t.files);
    EXPECT_TRUE(t.ok->isDefault());
    // Gaining the focus made no file the chosen one.
    EXPECT_EQ(t.box->text(), QStringLiteral("new.dad"));

    // Back up by the folder above, with a double-click this time.
    QListWidgetItem* up = itemWithPath(t.dirs, t.dir);
    ASSERT_NE(up, nullptr);
    doubleClick(t.dirs, up);
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.path());
    EXPECT_EQ(texts(t.files).size(), 2);
    EXPECT_TRUE(t.dlg.isVisible());
}

TEST(NewFileDialog, InvalidNameBeepsWarnsAndKeepsTheDialogOpen) {
    Shown t;
    type(t.box, "ABCDEFGHI");
    t.box->setCursorPosition(2);
    QTest::mouseClick(t.ok, Qt::LeftButton);

    EXPECT_TRUE(t.dlg.isVisible());
    ASSERT_EQ(t.s.journal.events.size(), 2);
    EXPECT_EQ(t.s.journal.events[0], QStringLiteral("beep"));
    ASSERT_EQ(t.s.msg.shown.size(), 1u);
    // The second line says what a name may be, so that a long name is shortened rather than retyped.
    EXPECT_EQ(
        t.s.msg.shown[0].text,
        QStringLiteral(u"ファイル名が不適当です\r\n名前は8文字まで，「.」の後の拡張子は3文字までです (例: "
                       u"NENGA25.DAD)．: \\ * ? , ; / > < は使えません．"));
    EXPECT_EQ(t.s.msg.shown[0].style, mb::OkOnly | mb::Exclamation);
    EXPECT_EQ(t.s.msg.shown[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(QApplication::focusWidget(), t.box);
    EXPECT_EQ(t.box->text(), QStringLiteral("ABCDEFGHI"));
    EXPECT_EQ(t.box->cursorPosition(), 9);

    QTest::keyClick(t.box, Qt::Key_Backspace);
    QTest::keyClick(t.box, Qt::Key_Return);
    EXPECT_FALSE(t.dlg.isVisible());
    EXPECT_EQ(t.dlg.newfilename(), QStringLiteral("ABCDEFGH"));
}

// A comma-separated text file may have any name the file system holds; data files and their companions
// keep the short names.
TEST(NewFileDialog, ATextFileMayHaveALongNameADataFileMayNot) {
    struct Case {
        const char* pattern;
        const char* name;
        bool accepted;
    } cases[] = {
        {"*.csv", "contacts_2026.csv", true},  {"*.csv", "Nenga list; 2026, family.CSV", true},
        {"*.csv", "contacts_2026.txt", false}, {"*.vcf", "phone contacts 2026.vcf", true},
        {"*.csv", "phone_contacts.vcf", false}, {"*.dad", "contacts_2026.csv", false},
        {"*.dad", "contacts_2026.dad", false}, {"*.?ad", "CONTACTS.DAD", true},
        {"*.gad", "contacts_2026.gad", false}, {"*.MYD", "sender_2026.MYD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        Shown t;
        t.dlg.start(QStringLiteral(u"変換ファイル名の入力"), QString::fromLatin1(c.pattern), t.tmp.path());
        type(t.box, c.name);
        QTest::keyClick(t.box, Qt::Key_Return);
        EXPECT_EQ(t.dlg.isVisible(), !c.accepted);
        EXPECT_EQ(t.dlg.newfilename(), c.accepted ? QString::fromLatin1(c.name) : QString());
        EXPECT_EQ(t.s.msg.shown.size(), c.accepted ? 0u : 1u);
    }
    EXPECT_TRUE(isFileSystemName(QString(255, u'a')));
    EXPECT_FALSE(isFileSystemName(QString(256, u'a')));
    EXPECT_FALSE(isFileSystemName(QString(86, u'住') + QStringLiteral(".csv")))
        << "more than 255 bytes in UTF-8";
    for (const char* bad : {"", ".", "..", "a/b.csv"})
        EXPECT_FALSE(isFileSystemName(QString::fromLatin1(bad)));
}

TEST(NewFileDialog, NameEndingInTheSeparatorReturnsNoNameButTheDirectory) {
    Shown t;
    type(t.box, "Sub/");
    QTest::keyClick(t.box, Qt::Key_Return);
    EXPECT_FALSE(t.dlg.isVisible());
    EXPECT_TRUE(t.dlg.choice().cancelled());
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.path());
    EXPECT_EQ(t.s.beeper.count, 0);
}

TEST(NewFileDialog, CancelAndEscReturnNoNameAndNoDirectory) {
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        Shown t;
        type(t.box, "addr.dad");
        if (esc)
            QTest::keyClick(t.box, Qt::Key_Escape);
        else
            QTest::mouseClick(t.cancel, Qt::LeftButton);
        EXPECT_FALSE(t.dlg.isVisible());
        EXPECT_EQ(t.dlg.newfilename(), QString());
        EXPECT_EQ(t.dlg.newfilepath(), QString());
    }
}

TEST(NewFileDialog, DriveChangeMovesToTheVolumeOrWarnsAndStays) {
    Shown t({QStringLiteral("/"), QStringLiteral("$TMP/Sub"), QStringLiteral("$TMP/gone")});
    ASSERT_EQ(t.drives->count(), 3);
    EXPECT_EQ(t.drives->itemData(0).toString(), QStringLiteral("/"));

    t.chooseDrive(t.dir + QStringLiteral("/Sub"));
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.file(QStringLiteral("Sub/")));
    EXPECT_EQ(t.dirs->item(0)->data(Qt::UserRole).toString(), t.dir + QStringLiteral("/Sub"));
    EXPECT_EQ(texts(t.files), QStringList{QStringLiteral("inner.dad")});
    EXPECT_EQ(QApplication::focusWidget(), t.dirs);
    EXPECT_FALSE(t.ok->isDefault());

    t.chooseDrive(t.dir + QStringLiteral("/gone"));
    ASSERT_EQ(t.s.msg.shown.size(), 1u);
    EXPECT_EQ(t.s.msg.shown[0].text, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(t.s.msg.shown[0].style, mb::OkOnly);
    EXPECT_EQ(t.s.msg.shown[0].title, defaultTitle());
    EXPECT_EQ(t.drives->currentData().toString(), t.dir + QStringLiteral("/Sub"));
    EXPECT_EQ(t.dlg.newfilepath(), t.tmp.file(QStringLiteral("Sub/")));
    EXPECT_EQ(QApplication::focusWidget(), t.dirs);

    // The root volume holds the program's current directory, so that is where it goes.
    t.chooseDrive(QStringLiteral("/"));
    EXPECT_EQ(t.dlg.newfilepath(), paths::withSeparator(QDir::cleanPath(QDir::currentPath())));
}

TEST(QtFileNameDialog, ShowsModallyAtTheMainWindowAndKeepsTheLastPattern) {
    ScriptedSeams s;
    kbtest::TempDir tmp;
    QWidget main;
    main.move(50, 60);
    main.show();
    QtFileNameDialog files(&main, s.msg, s.beeper);

    struct Seen {
        QString title, pattern;
        QPoint offset;
    } seen;
    auto drive = [&](const char* keys, Qt::Key last) {
        return std::make_unique<kbtest::ModalAnswer>([&, keys, last](QWidget* modal) {
            auto* dlg = qobject_cast<NewFileDialog*>(modal);
            ASSERT_NE(dlg, nullptr);
            seen = {dlg->windowTitle(), dlg->pattern(), dlg->pos() - main.pos()};
            auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("newfilebox"));
            EXPECT_TRUE(box->text().isEmpty());
            type(box, keys);
            QTest::keyClick(box, last);
        });
    };

    auto answer = drive("grp.gad", Qt::Key_Return);
    FileChoice c =
        files.newfile(QStringLiteral(u"グループファイル名の入力"), QStringLiteral("*.gad"), tmp.path());
    answer.reset();
    EXPECT_EQ(c.name, QStringLiteral("grp.gad"));
    EXPECT_EQ(c.path, tmp.path());
    EXPECT_EQ(seen.title, QStringLiteral(u"グループファイル名の入力"));
    EXPECT_EQ(seen.offset, QPoint(33, 67));

    answer = drive("x", Qt::Key_Escape);
    c = files.newfile(QStringLiteral("Enter a File Name."), QString(), tmp.path());
    answer.reset();
    EXPECT_TRUE(c.cancelled());
    EXPECT_EQ(c.path, QString());
    EXPECT_EQ(seen.pattern, QStringLiteral("*.gad"));
}
