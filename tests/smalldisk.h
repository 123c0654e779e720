// A small file system of its own for a test: a tmpfs of a given size mounted in a temporary folder, which
// the test fills up or makes read-only. Mounting needs root (or CAP_SYS_ADMIN); without it the test is
// skipped and says why.
#pragma once

#include "testutil.h"

#include <QFile>

#include <sys/mount.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace kbtest {

class SmallDisk {
  public:
    explicit SmallDisk(int kilobytes = 256) {
        const QByteArray mp = QFile::encodeName(tmp_.path());
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
        if (::mount("tmpfs", mp.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a small tmpfs here (needs root): ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(tmp_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    QString path() const { return tmp_.path(); }
    QString file(const QString& name) const { return tmp_.file(name); }

    // Takes every free block, so that no file can grow and no new file gets a byte.
    void fill() {
        QFile f(file(QStringLiteral(".filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        const QByteArray one(1, 'x');
        while (f.write(one) == 1) {
        }
    }
    // After fill: gives bytes of it back (whole pages on a tmpfs).
    void release(qint64 bytes) {
        QFile f(file(QStringLiteral(".filler")));
        f.resize(qMax<qint64>(0, f.size() - bytes));
    }
    // Gives the space back.
    void empty() { QFile::remove(file(QStringLiteral(".filler"))); }

    // Remounts read-only (files open for writing make this fail).
    bool makeReadOnly() {
        return ::mount(nullptr, QFile::encodeName(tmp_.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

  private:
    TempDir tmp_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace kbtest
