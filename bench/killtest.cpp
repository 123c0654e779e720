// Kills the real program with SIGKILL at random moments of its shut-down and checks what is left on disk.
//
// Each round starts the program (a private copy, so that its settings file and lock are private too) on a
// book of --records members under Xvfb, selects the members from the saved list position to the end with
// the mouse and Shift+End, deletes them (answering the question with Enter), sends SIGTERM and, a random
// time later, SIGKILL. Then:
//   - every whole-file rewrite (order file, settings file) is byte for byte as before or as after;
//   - the sender file is as before; every record of the data file is as before or as after;
//   - no deleted member is back as a live one: with the new order file on disk, every member it leaves
//     out carries its deletion mark;
//   - the program starts again on what was left (the killed run's lock does not keep it out).
// "After" is what an unkilled round leaves; two unkilled rounds must leave the same bytes.
//
//   killtest --program PATH [--kills N] [--records N] [--deleted N] [--seed N]
// Exit 0 when nothing was torn or lost, 1 otherwise, 77 when Xvfb or xdotool is missing.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <map>
#include <optional>

namespace {

constexpr int kRecordLength = 462;

// The point inside the main window where the member list shows its current entry after start-up: the
// list scrolls the current entry to its last visible row (the window has its fixed designed size).
constexpr int kListX = 440, kListY = 380;

QByteArray le16(int v) {
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}
int readLe16(const QByteArray& b, qsizetype at) {
    return int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QByteArray padded(const QByteArray& text, int size) {
    return text.left(size) + QByteArray(qMax(0, size - int(text.size())), ' ');
}

// Processor time used by a process so far, in clock ticks.
qint64 cpuTicks(qint64 pid) {
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? f.at(11).toLongLong() + f.at(12).toLongLong() : -1;
}

// Waits until the process has used no processor time for 200 ms (at most 60 s).
void waitIdle(qint64 pid) {
    qint64 last = -2;
    int still = 0;
    for (int i = 0; i < 1200 && still < 4; ++i) {
        QThread::msleep(50);
        const qint64 now = cpuTicks(pid);
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

struct Book {
    QByteArray data, order, settings, sender;
    bool operator==(const Book&) const = default;
};

class Harness {
  public:
    Harness(QString program, int records, int deleted)
        : program_(std::move(program)), records_(records), deleted_(deleted) {}

    bool setUp();
    // One round; killAfterMs < 0 lets the shut-down finish and returns its duration in ms, and the time
    // from SIGTERM to the settings file being replaced in *written.
    std::optional<qint64> round(qint64 killAfterMs, qint64* written = nullptr);
    Book onDisk() const;
    void putBook(const Book& b) const;
    bool startsAgain();
    void tearDown();

    Book before;
    QString failure;

  private:
    QString prog() const { return root_.path() + QStringLiteral("/prog/"); }
    QString data() const { return root_.path() + QStringLiteral("/data/"); }
    QByteArray xdo(const QStringList& args, int timeoutMs = 20000);
    bool startProgram(QProcess& p, QString* wid);

    QString program_;
    int records_, deleted_;
    QTemporaryDir root_;
    QProcess xvfb_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
};

bool Harness::setUp() {
    QDir().mkpath(prog());
    QDir().mkpath(data());
    QDir().mkpath(root_.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(root_.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::copy(program_, prog() + QStringLiteral("kaedebox"))) {
        failure = QStringLiteral("cannot copy ") + program_;
        return false;
    }

    for (int i = 1; i <= records_; ++i) {
        before.data += le16(0) + QByteArray("2026-12-20") + padded("M" + QByteArray::number(i), 100) +
                       padded("A" + QByteArray::number(i), 150) + padded(QByteArray(), 200);
        before.order += le16(i);
    }
    before.sender = le16(1) + padded("SENDER", 200);
    const int position = records_ - deleted_;
    before.settings = "[myaddress]\r\n" + QFile::encodeName(data()) + "ME.MYD, 1\r\n\r\n[address]\r\n" +
                      QFile::encodeName(data()) + "ADDR.DAD, " + QByteArray::number(position) + "\r\n";

    xvfb_.setProgram(QStringLiteral("Xvfb"));
    xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    xvfb_.start();
    if (!xvfb_.waitForReadyRead(10000)) {
        failure = QStringLiteral("Xvfb did not start");
        return false;
    }
    const QByteArray display = xvfb_.readLine().trimmed();
    env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
    env_.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.path() + QStringLiteral("/runtime"));
    env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return true;
}

void Harness::tearDown() {
    xvfb_.terminate();
    xvfb_.waitForFinished(3000);
}

Book Harness::onDisk() const {
    return {readAll(data() + QStringLiteral("ADDR.DAD")), readAll(data() + QStringLiteral("ADDR.pnt")),
            readAll(prog() + QStringLiteral("SUMIKADO.INI")), readAll(data() + QStringLiteral("ME.MYD"))};
}

void Harness::putBook(const Book& b) const {
    writeAll(data() + QStringLiteral("ADDR.DAD"), b.data);
    writeAll(data() + QStringLiteral("ADDR.pnt"), b.order);
    writeAll(prog() + QStringLiteral("SUMIKADO.INI"), b.settings);
    writeAll(data() + QStringLiteral("ME.MYD"), b.sender);
}

QByteArray Harness::xdo(const QStringList& args, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.readAllStandardOutput();
}

// Starts the program and waits for its main window (its caption is the open file's path).
bool Harness::startProgram(QProcess& p, QString* wid) {
    p.setProcessEnvironment(env_);
    p.setProgram(prog() + QStringLiteral("kaedebox"));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) return false;
    const QByteArray out =
        xdo({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(p.processId()), QStringLiteral("--name"),
             QStringLiteral("ADDR")});
    *wid = QString::fromLatin1(out.split('\n').value(0).trimmed());
    return !wid->isEmpty();
}

std::optional<qint64> Harness::round(qint64 killAfterMs, qint64* written) {
    putBook(before);
    QProcess p;
    QString wid;
    if (!startProgram(p, &wid)) {
        failure = QStringLiteral("the program did not show its window");
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    const QString pid = QString::number(p.processId());
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid});
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), wid, QString::number(kListX),
         QString::number(kListY), QStringLiteral("click"), QStringLiteral("1")});
    xdo({QStringLiteral("key"), QStringLiteral("shift+End")});
    xdo({QStringLiteral("key"), QStringLiteral("Delete")});
    // The question is the program's second window.
    QString question;
    for (int i = 0; i < 200 && question.isEmpty(); ++i) {
        const QList<QByteArray> ws =
            xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                .split('\n');
        for (const QByteArray& w : ws)
            if (!w.trimmed().isEmpty() && QString::fromLatin1(w.trimmed()) != wid)
                question = QString::fromLatin1(w.trimmed());
        if (question.isEmpty()) QThread::msleep(20);
    }
    if (question.isEmpty()) {
        failure = QStringLiteral("the deletion question did not come");
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    // The deletion runs inside the event that answered the question: wait for the question to be gone and
    // then for the program to stop using the processor, so that SIGTERM finds it idle in its event loop.
    for (int i = 0; i < 500; ++i) {
        if (xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                .split('\n')
                .count(question.toLatin1()) == 0)
            break;
        QThread::msleep(10);
    }
    waitIdle(p.processId());

    const QString ini = prog() + QStringLiteral("SUMIKADO.INI");
    const QDateTime iniBefore = QFileInfo(ini).lastModified();
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    if (killAfterMs >= 0) {
        if (killAfterMs > 0) QThread::usleep(unsigned(killAfterMs * 1000));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
        return killAfterMs;
    }
    qint64 iniAt = -1;
    while (!p.waitForFinished(1)) {
        if (iniAt < 0 && QFileInfo(ini).lastModified() != iniBefore) iniAt = t.elapsed();
        if (t.elapsed() > 30000) {
            failure = QStringLiteral("the program did not end after SIGTERM");
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
    }
    if (written) *written = iniAt < 0 ? t.elapsed() : iniAt;
    return t.elapsed();
}

bool Harness::startsAgain() {
    QProcess p;
    QString wid;
    const bool shown = startProgram(p, &wid);
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return shown;
}

int argValue(const QStringList& args, const QString& name, int fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows as it comes, also in a log file
    const QStringList args = app.arguments();
    const int pi = args.indexOf(QStringLiteral("--program"));
    if (pi < 0 || pi + 1 >= args.size()) {
        std::fprintf(stderr,
                     "usage: killtest --program PATH [--kills N] [--records N] [--deleted N] [--seed N]\n");
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("skipped: Xvfb and xdotool are needed (apt-get install xvfb xdotool)\n");
        return 77;
    }
    const int kills = argValue(args, QStringLiteral("--kills"), 10);
    const int records = argValue(args, QStringLiteral("--records"), 32767);
    const int deleted = argValue(args, QStringLiteral("--deleted"), 8767);
    QRandomGenerator rng(quint32(argValue(args, QStringLiteral("--seed"), 20261220)));

    Harness h(args.at(pi + 1), records, deleted);
    if (!h.setUp()) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(h.failure));
        return 1;
    }

    // Two unkilled rounds give "after" and the time the shut-down takes.
    qint64 written = 0, written2 = 0;
    const auto full = h.round(-1, &written);
    const Book after = h.onDisk();
    const auto full2 = h.round(-1, &written2);
    if (!full || !full2 || !(h.onDisk() == after)) {
        std::fprintf(
            stderr, "reference rounds failed: %s\n",
            h.failure.isEmpty() ? "two unkilled rounds left different files" : qPrintable(h.failure));
        h.tearDown();
        return 1;
    }
    int marked = 0;
    for (int r = 0; r < records; ++r) marked += readLe16(after.data, qsizetype(r) * kRecordLength) < 0;
    if (marked != deleted || after.order.size() != qsizetype(records - deleted) * 2) {
        std::fprintf(stderr, "the unkilled round deleted %d members, not %d (is the list where expected?)\n",
                     marked, deleted);
        h.tearDown();
        return 1;
    }
    const qint64 window = qMax(written, written2) * 13 / 10 + 5;
    std::printf("shut-down: %lld ms to exit, settings file written after %lld ms; kills within 0..%lld ms\n",
                (long long)qMax(*full, *full2), (long long)qMax(written, written2), (long long)window);

    std::vector<char> inOrderAfter(size_t(records) + 1, 0);
    for (qsizetype i = 0; i + 1 < after.order.size(); i += 2)
        inOrderAfter[size_t(readLe16(after.order, i))] = 1;

    std::map<QString, int> phases;
    int torn = 0, lost = 0, restartFailures = 0, filesChecked = 0;
    for (int k = 1; k <= kills; ++k) {
        const qint64 delay = qint64(rng.bounded(quint32(window)));
        if (!h.round(delay)) {
            std::fprintf(stderr, "round %d failed: %s\n", k, qPrintable(h.failure));
            h.tearDown();
            return 1;
        }
        const Book got = h.onDisk();
        filesChecked += 4;
        QStringList bad;
        if (got.order != h.before.order && got.order != after.order) bad << QStringLiteral("order file");
        if (got.settings != h.before.settings && got.settings != after.settings)
            bad << QStringLiteral("settings file");
        if (got.sender != h.before.sender) bad << QStringLiteral("sender file");
        int marksWritten = 0;
        if (got.data.size() != h.before.data.size()) {
            bad << QStringLiteral("data file length");
        } else {
            for (int r = 0; r < records; ++r) {
                const qsizetype at = qsizetype(r) * kRecordLength;
                const QByteArray rec = got.data.mid(at, kRecordLength);
                if (rec != h.before.data.mid(at, kRecordLength) && rec != after.data.mid(at, kRecordLength)) {
                    bad << QStringLiteral("data record %1").arg(r + 1);
                    break;
                }
                if (readLe16(got.data, at) < 0) ++marksWritten;
            }
        }
        // With the new order on disk, a member it leaves out without its mark would load as a live member
        // at the end of the list.
        int back = 0;
        if (got.order == after.order)
            for (int r = 1; r <= records; ++r)
                if (!inOrderAfter[size_t(r)] && readLe16(got.data, qsizetype(r - 1) * kRecordLength) >= 0)
                    ++back;
        lost += back;
        if (!bad.isEmpty()) ++torn;

        QString phase;
        if (got == h.before)
            phase = QStringLiteral("nothing written yet");
        else if (got == after)
            phase = QStringLiteral("everything written");
        else if (marksWritten < deleted)
            phase = QStringLiteral("during the deletion marks");
        else if (got.order == h.before.order)
            phase = QStringLiteral("marks written, order file not yet");
        else
            phase = QStringLiteral("order file written, settings file not yet");
        ++phases[phase];

        const bool again = h.startsAgain();
        if (!again) ++restartFailures;
        if (!bad.isEmpty() || back > 0 || !again)
            std::printf("kill %d at %lld ms (%s): %s%s%s\n", k, (long long)delay, qPrintable(phase),
                        qPrintable(bad.join(QStringLiteral(", "))),
                        back ? qPrintable(QStringLiteral(" %1 deleted members back as live").arg(back)) : "",
                        again ? "" : " the program did not start again");
    }
    h.tearDown();

    std::printf(
        "kills: %d, files checked: %d, torn files: %d, deleted members back as live: %d, "
        "restarts refused: %d\n",
        kills, filesChecked, torn, lost, restartFailures);
    for (const auto& [phase, n] : phases) std::printf("  %4d  %s\n", n, qPrintable(phase));
    return torn == 0 && lost == 0 && restartFailures == 0 ? 0 : 1;
}
