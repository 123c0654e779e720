/*
 * Carries SIGTERM, SIGINT and SIGHUP into the event loop through a non-blocking pipe. onSignal
 * writes one byte, the notifier wakes the loop, and readPipe emits requested for each byte it
 * finds. They meet in writeFd, where -1 means that no object is active.
 */
#include "quitsignals.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace kb {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t writeFd = -1;

void onSignal(int signo) {
    // write may change errno, which the interrupted code may still need.
    const int saved = errno;
    const int fd = writeFd;
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(signo);
        // A full pipe drops the byte: enough requests are already waiting.
        [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
    }
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (writeFd >= 0 || ::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    writeFd = fds_[1];
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);
}

QuitSignals::~QuitSignals() {
    // An object that got no pipe must leave the active one's handlers alone.
    if (fds_[1] < 0) return;
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // The handlers go before the pipe closes, so none writes to a closed descriptor.
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
    writeFd = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void QuitSignals::readPipe() {
    unsigned char buf[16];
    ssize_t n;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i) Q_EMIT requested(int(buf[i]));
}

}  // namespace kb
