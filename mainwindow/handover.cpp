#include "handover.h"

#include "platform/core/paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace kb {

namespace {

const QByteArray kMagic = QByteArrayLiteral("KAEDEBOX-OPEN 1\n");
const QByteArray kAck = QByteArrayLiteral("OK\n");
// A path longer than any the system allows is no request.
constexpr qsizetype kMaxRequest = 8192;
constexpr int kIdleMs = 5000;

// The peer runs as this process's user: the socket's permissions say so already, and the kernel's
// credentials of the connection confirm it.
bool sameUser(const QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

}  // namespace

QString handoverSocketPath(const QString& inidir) {
    return paths::withSeparator(inidir) + QStringLiteral("SUMIKADO.SCK");
}

QByteArray handoverRequest(const QString& file) {
    return kMagic + file.toUtf8() + '\n';
}

bool parseHandoverRequest(const QByteArray& bytes, QString* file, bool* complete) {
    *complete = false;
    if (!bytes.startsWith(kMagic.left(bytes.size()))) {
        *complete = true;  // not ours: nothing more will make it one
        return false;
    }
    if (bytes.size() <= kMagic.size()) return false;
    const qsizetype end = bytes.indexOf('\n', kMagic.size());
    if (end < 0) {
        *complete = bytes.size() > kMaxRequest;
        return false;
    }
    *complete = true;
    const QByteArray path = bytes.mid(kMagic.size(), end - kMagic.size());
    if (end + 1 != bytes.size() || path.contains('\0')) return false;
    const QString text = QString::fromUtf8(path);
    // A file is named by its absolute path (the second start made it so); anything else is no request.
    if (!text.isEmpty() && !text.startsWith(u'/')) return false;
    *file = text;
    return true;
}

bool handOver(const QString& inidir, const QString& file, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(handoverSocketPath(inidir));
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(handoverRequest(file));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    while (answer.size() < kAck.size()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
        answer += socket.readAll();
    }
    return answer.startsWith(kAck);
}

HandoverServer::HandoverServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandoverServer::accept);
}

HandoverServer::~HandoverServer() {
    server_->close();  // removes the socket file
}

bool HandoverServer::listen(const QString& inidir) {
    const QString path = handoverSocketPath(inidir);
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

QString HandoverServer::errorString() const {
    return server_->errorString();
}

void HandoverServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!sameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A peer that never finishes its request does not keep the connection for ever.
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
    }
}

void HandoverServer::readRequest(QLocalSocket* socket) {
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    QString file;
    bool complete = false;
    if (parseHandoverRequest(buffer, &file, &complete)) {
        socket->write(kAck);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT requested(file);
        return;
    }
    if (complete) {
        socket->abort();
        return;
    }
    socket->setProperty("request", buffer);
}

}  // namespace kb
