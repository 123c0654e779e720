#include "testutil.h"

#include "platform/core/cp932.h"

#include <QDir>
#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbtest {

QByteArray sj(const QString& text) { return kb::cp932::encode(text); }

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
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

std::vector<int> wordsOf(const QByteArray& bytes) {
    std::vector<int> out;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

std::vector<std::pair<QString, QByteArray>> snapshotDir(const QString& dir) {
    std::vector<std::pair<QString, QByteArray>> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        out.emplace_back(name, readBytes(QDir(dir).filePath(name)));
    return out;
}

FifoGuard::FifoGuard(const QString& path) : path_(QFile::encodeName(path)) {
    ::mkfifo(path_.constData(), 0644);
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_);
        if (cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
        fired_ = true;
        // Succeeds only while someone has the FIFO open for reading, and so wakes that reader.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
}

FifoGuard::~FifoGuard() { fired(); }

bool FifoGuard::fired() {
    {
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
}

}  // namespace kbtest
