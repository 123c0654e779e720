// The files that make the program a part of the desktop: the MIME types of its files, the menu entry that
// opens them, and the AppStream description for software centres, each checked with the desktop's own
// tools (update-mime-database, desktop-file-validate, appstreamcli).
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// KB_DESKTOP_DIR has to be a string literal, since QStringLiteral builds the path at compile time.
const QString kDesktopDir = QStringLiteral(KB_DESKTOP_DIR);

// The -1 default can't pass for success: a test that asks for status 0 also fails when the tool
// never ran to its end.
struct ToolRun {
    int status = -1;
    QString out;
};

// A tool that can't be started, or is still running after 60 seconds, gives the default result:
// status -1 and no text. A crash gives -1 too, but keeps what was printed.
ToolRun run(const QString& program, const QStringList& args) {
    QProcess p;
    // readAll reads standard output only, so without merging, whatever a tool writes to standard
    // error would be missing from the failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Searches the text with a pattern instead of parsing the XML, so type must be the first
// attribute, one space after the element name and in double quotes. The types come back in file
// order, repeats included.
QStringList mimeTypesOfDefinition() {
    QStringList types;
    const QString xml = QString::fromUtf8(kbtest::readBytes(kDesktopDir + u"/kaedebox-mime.xml"_s));
    const QRegularExpression type(u"<mime-type type=\"([^\"]+)\""_s);
    for (auto it = type.globalMatch(xml); it.hasNext();) types << it.next().captured(1);
    return types;
}

TEST(DesktopFiles, TheMimeDefinitionNamesTheProgramsFilesInAnyCase) {
    kbtest::TempDir data;
    // QFile::copy makes no directories, and update-mime-database looks for its sources in the
    // packages directory below the one it is given.
    ASSERT_TRUE(QDir().mkpath(data.file(u"mime/packages"_s)));
    ASSERT_TRUE(
        QFile::copy(kDesktopDir + u"/kaedebox-mime.xml"_s, data.file(u"mime/packages/kaedebox.xml"_s)));
    const ToolRun r = run(u"update-mime-database"_s, {u"-V"_s, data.file(u"mime"_s)});
    ASSERT_EQ(r.status, 0) << "update-mime-database (shared-mime-info): " << r.out.toStdString();
    // Leaving out the first letter matches both "Error" and "error", so a complaint printed with
    // exit status 0 still fails the test.
    EXPECT_FALSE(r.out.contains(u"rror"_s)) << r.out.toStdString();
    // The database of this process is read at its first use, from here on.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QMimeDatabase db;
    const std::pair<QString, QString> cases[] = {
        {u"ADDR.DAD"_s, u"application/x-kaedebox-addressbook"_s},
        {u"addr.dad"_s, u"application/x-kaedebox-addressbook"_s},
        {u"FAMILY.GAD"_s, u"application/x-kaedebox-group"_s},
        {u"HOME.MYD"_s, u"application/x-kaedebox-sender"_s},
    };
    // MatchExtension goes by the name alone, so none of these files has to exist.
    for (const auto& [name, type] : cases)
        EXPECT_EQ(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(), type) << name.toStdString();
    // A type added to the definition fails here until the count is raised; give it a case above as
    // well.
    EXPECT_EQ(mimeTypesOfDefinition().size(), 3);
}

TEST(DesktopFiles, TheMenuEntryIsValidAndOpensAddressBooksAndGroupsItIsGiven) {
    const QString entry = kDesktopDir + u"/kaedebox.desktop"_s;
    const ToolRun r = run(u"desktop-file-validate"_s, {entry});
    ASSERT_EQ(r.status, 0) << "desktop-file-validate (desktop-file-utils): " << r.out.toStdString();
    // Catches remarks that leave the exit status at 0.
    EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.out.toStdString();
    const QString text = QString::fromUtf8(kbtest::readBytes(entry));
    // The line breaks on both sides pin the whole line, so an extra argument fails. The MimeType
    // check below works alike, which keeps the sender type out of the entry.
    EXPECT_TRUE(text.contains(u"\nExec=kaedebox %f\n"_s));
    EXPECT_TRUE(
        text.contains(u"\nMimeType=application/x-kaedebox-addressbook;application/x-kaedebox-group;\n"_s));
}

TEST(DesktopFiles, TheAppStreamDescriptionValidatesAndProvidesTheTypesTheProgramOpens) {
    const QString metainfo = kDesktopDir + u"/kaedebox.metainfo.xml"_s;
    const ToolRun r = run(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, metainfo});
    ASSERT_EQ(r.status, 0) << "appstreamcli (appstream): " << r.out.toStdString();
    const QString xml = QString::fromUtf8(kbtest::readBytes(metainfo));
    EXPECT_TRUE(xml.contains(u"<launchable type=\"desktop-id\">kaedebox.desktop</launchable>"_s));
    EXPECT_TRUE(xml.contains(u"<screenshot type=\"default\">"_s));
    // The list comes from the MIME definition, so a type added there must also be in the
    // description or be excepted here, as the sender type is.
    for (const QString& type : mimeTypesOfDefinition())
        if (type != u"application/x-kaedebox-sender") {
            EXPECT_TRUE(xml.contains(u"<mediatype>"_s + type + u"</mediatype>"_s)) << type.toStdString();
        }
}

}  // namespace
