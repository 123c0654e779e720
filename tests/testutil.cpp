/*
 * Builds and reads exact file bytes for tests, and supplies guard objects that act for the length
 * of a scope. FifoGuard and Deadline each start a thread that sleeps on a condition variable until
 * done_ is set or the time is up, and their destructors join it. ModalAnswer instead polls from a
 * timer, so it works only while the test's thread runs an event loop. ReadOnly and FileOpLog
 * change state outside themselves and put it back when destroyed, so nested ones must end in
 * reverse order.
 */
#include "testutil.h"

#include "platform/core/cp932.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kbtest {

QByteArray sj(const QString& text) {
    return kb::cp932::encode(text);
}

QByteArray sjLines(const QString& lines) {
    // Every "\n" is replaced, so lines must not already hold CR LF: "a\r\nb" would become
    // "a\r\r\nb".
    return kb::cp932::encode(QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray words(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        // Low byte first: 258 (0x0102) becomes 02 01, and -2 becomes FE FF. Bits above the lower
        // 16 are dropped.
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

std::vector<int> wordsOf(const QByteArray& bytes) {
    std::vector<int> out;
    // Stops before an odd last byte, which is ignored. The int16_t cast brings the sign back, so
    // FE FF reads as -2 and not 65534.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

std::vector<std::pair<QString, QByteArray>> snapshotDir(const QString& dir) {
    std::vector<std::pair<QString, QByteArray>> out;
    // Sorting by name makes two snapshots comparable with ==. Subfolders are not listed.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        out.emplace_back(name, readBytes(QDir(dir).filePath(name)));
    return out;
}

FifoGuard::FifoGuard(const QString& path) : path_(QFile::encodeName(path)) {
    ::mkfifo(path_.constData(), 0644);
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_);
        // wait_for returns the value of done_, so true means that fired() was called in time and
        // there is nothing to release.
        if (cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
        fired_ = true;
        // Succeeds only while someone has the FIFO open for reading, and so wakes that reader.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        // Closing the write end at once lets the released reader see end of file instead of
        // waiting for data.
        if (fd >= 0) ::close(fd);
    });
}

FifoGuard::~FifoGuard() { fired(); }

Deadline::Deadline(int seconds, std::string what) {
    thread_ = std::thread([this, seconds, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(m_);
        if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
        std::fprintf(stderr, "FAILED: %s did not end within %d s\n", what.c_str(), seconds);
        std::fflush(stderr);
        // The stuck thread cannot be unwound, so the process ends here without running destructors
        // or exit handlers.
        std::_Exit(1);
    });
}

Deadline::~Deadline() {
    {
        // done_ changes under the mutex so that the waiting thread cannot miss the notification
        // between testing done_ and going to sleep.
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// May be called again, as the destructor does: the thread is then no longer joinable and the same
// answer comes back. fired_ is read without the lock because the join has already ended its only
// writer.
bool FifoGuard::fired() {
    {
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
}

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> act, int withinMs) : poll_(std::make_unique<QTimer>()) {
    poll_->setInterval(5);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll_.get(), &QTimer::timeout, [this, act = std::move(act), withinMs, clock] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // Stopped before act runs, since act may enter an event loop of its own, where another
            // tick would call it a second time.
            poll_->stop();
            answered_ = true;
            act(dialog);
        } else if (clock.elapsed() > withinMs) {
            poll_->stop();
            timedOut_ = true;
            ADD_FAILURE() << "no modal dialog appeared within " << withinMs << " ms";
        }
    });
    poll_->start();
}

ModalAnswer::~ModalAnswer() {
    // A timeout has already reported its failure, so it is not reported twice.
    if (!answered_ && !timedOut_) ADD_FAILURE() << "the modal dialog the test answers never appeared";
}

// The thread's capability sets and secure bits as they were, to be put back.
struct ReadOnly::Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    int securebits = 0;
};

ReadOnly::ReadOnly(const QString& path) : path_(path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        why_ = QStringLiteral("cannot read the mode of ") + path;
        return;
    }
    // Keeps the permission, set-id and sticky bits without the file type, as chmod takes them.
    oldMode_ = int(st.st_mode & 07777);
    const bool folder = S_ISDIR(st.st_mode);
    ::chmod(native.constData(), folder ? 0500 : 0400);
    if (::geteuid() == 0) {
        // Without the secure bit, an access check by root (QFileInfo::isWritable) takes the permitted
        // capabilities back for itself.
        auto caps = std::make_unique<Capabilities>();
        const unsigned bypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        caps->securebits = ::prctl(PR_GET_SECUREBITS);
        // The order matters: if capget fails, the secure bits are still untouched, and if prctl
        // fails, nothing has changed, so neither case leaves anything to restore.
        if (::syscall(SYS_capget, &caps->header, caps->data) != 0 ||
            ::prctl(PR_SET_SECUREBITS, caps->securebits | SECBIT_NO_SETUID_FIXUP) != 0) {
            why_ = QStringLiteral("root cannot give up its file-mode override here: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        } else {
            __user_cap_data_struct less[2] = {caps->data[0], caps->data[1]};
            // Only the effective set is reduced. The capabilities stay permitted, which is what
            // lets the destructor raise them again.
            less[0].effective &= ~bypass;
            if (::syscall(SYS_capset, &caps->header, less) != 0)
                why_ = QStringLiteral("root cannot give up its file-mode override here: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
            // Kept even when capset failed, because the secure bits have been changed by then and
            // must be restored.
            dropped_ = std::move(caps);
        }
    }
    if (!why_.isEmpty()) return;
    // Check that writes are refused indeed (a file system may ignore modes).
    if (folder) {
        QFile probe(QDir(path).filePath(QStringLiteral(".probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            why_ = QStringLiteral("this file system lets a read-only folder be written: ") + path;
        }
    } else {
        QFile probe(path);
        // ReadWrite does not truncate, so the file keeps its contents even if the open succeeds.
        if (probe.open(QIODevice::ReadWrite))
            why_ = QStringLiteral("this file system lets a read-only file be written: ") + path;
    }
}

ReadOnly::~ReadOnly() {
    // Capabilities are per thread, so this must run on the thread that built the guard. They
    // return before the chmod below, which needs CAP_FOWNER when root does not own the file.
    if (dropped_) {
        ::syscall(SYS_capset, &dropped_->header, dropped_->data);
        ::prctl(PR_SET_SECUREBITS, dropped_->securebits);
    }
    if (oldMode_) ::chmod(QFile::encodeName(path_).constData(), mode_t(oldMode_));
}

FileOpLog::FileOpLog() : before_(kb::setFileOpObserver(this)) {}

FileOpLog::~FileOpLog() {
    kb::setFileOpObserver(before_);
}

void FileOpLog::fileOp(kb::FileOp op, const QString& path) {
    // Indexed by the value of kb::FileOp, so the order here must follow that enum.
    static const char* const names[] = {"write", "sync", "replace"};
    ops << QString::fromLatin1(names[int(op)]) + u' ' + QFileInfo(path).fileName();
}

QByteArray utf16File(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    // Goes by UTF-16 unit, so a surrogate pair is written as two units in order. U+3042 gives 42
    // 30 in little-endian and 30 42 in big-endian.
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        bytes.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return bytes;
}

}  // namespace kbtest
