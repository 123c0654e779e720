// The requests to end the program that come from outside it: SIGTERM (a shutdown or `kill`), SIGINT
// (Ctrl+C in the terminal) and SIGHUP (the terminal closed). The signal handler only writes the signal's
// number into a pipe; the event loop reads it and reports it, so the program ends through its ordinary
// shut-down on the main thread, never from inside the handler.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace kb {

class QuitSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers for this process; at most one object at a time.
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts the default actions back.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the program then ends by the defaults).
    bool isActive() const { return notifier_ != nullptr; }

  Q_SIGNALS:
    // Once per signal received; a second signal during the shut-down arrives here too and is the
    // receiver's to ignore.
    void requested(int signo);

  private:
    void readPipe();

    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kb
