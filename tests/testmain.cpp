// Test main shared by every test executable.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Start-up and the sender editor change the working directory, as the program does; each test gets the
// one the run started in back, so that no test depends on where another left it (a deleted folder).
class WorkingDirectoryKeeper final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { dir_ = QDir::currentPath(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (QDir::currentPath() != dir_) QDir::setCurrent(dir_);
    }
    QString dir_;
};

}  // namespace

int main(int argc, char** argv) {
    // Widgets never appear on the developer's screen unless a platform is asked for by name.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The locale the test is registered with (CTest runs each test under C.UTF-8 and ja_JP.UTF-8). It is
    // set before anything reads it: the C library, Qt's system locale and fontconfig's language.
    const QByteArray locale = qgetenv("KAEDEBOX_TEST_LOCALE");
    if (!locale.isEmpty()) {
        qputenv("LANG", locale);
        qputenv("LC_ALL", locale);
        qunsetenv("LANGUAGE");
        if (!std::setlocale(LC_ALL, "")) {
            std::fprintf(stderr, "The locale %s is not installed: generate it with localedef.\n",
                         locale.constData());
            return 1;
        }
    }
    QTemporaryDir runtime;
    {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // No test reaches the machine's print server, whatever queues it has (installing cups-pdf on a
    // running server makes its queue the default printer): the system has no printer here. The CUPS
    // queue test starts a server of its own.
    qputenv("CUPS_SERVER", QFile::encodeName(runtime.path() + QStringLiteral("/no-print-server")));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkingDirectoryKeeper);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
