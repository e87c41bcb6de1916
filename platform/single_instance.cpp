/*
 * Keeps one running copy per title and runtime folder. The constructor hashes both into a key.
 * acquire takes a lock file and listens on a socket, both named by that key. A start that cannot
 * acquire can send "raise" through the socket to the holder.
 */
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace platform {

namespace {
constexpr char kRaiseRequest[] = "raise\n";

QString runtime_dir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

SingleInstance::SingleInstance(const QString& title, QObject* parent) : QObject(parent)
{
    // The title may hold spaces; the socket name is derived from it and the runtime folder.
    const QByteArray h = QCryptographicHash::hash((runtime_dir() + QLatin1Char('/') + title).toUtf8(),
                                                  QCryptographicHash::Sha1).toHex().left(16);
    key_ = QStringLiteral("tessaly-") + QString::fromLatin1(h);
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::lock_path() const { return runtime_dir() + QLatin1Char('/') + key_ + QStringLiteral(".lock"); }
QString SingleInstance::server_name() const { return runtime_dir() + QLatin1Char('/') + key_ + QStringLiteral(".sock"); }

bool SingleInstance::acquire()
{
    lock_ = std::make_unique<QLockFile>(lock_path());
    lock_->setStaleLockTime(0);
    // tryLock(0) fails at once rather than waiting; on failure the lock object is dropped, so
    // nothing is held.
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // A socket file left by a copy that ended without closing would make listen fail; holding the
    // lock shows that no copy serves it now.
    QLocalServer::removeServer(server_name());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                // The first data that arrives decides; whatever it holds, the caller is then
                // disconnected and its socket freed by deleteLater.
                if (s->readAll().startsWith("raise") && raise_handler_)
                    raise_handler_();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    server_->listen(server_name());
    return true;
}

bool SingleInstance::ask_running_copy_to_raise(int timeout_ms)
{
    QLocalSocket s;
    s.connectToServer(server_name());
    if (!s.waitForConnected(timeout_ms))
        return false;
    s.write(kRaiseRequest);
    // True means the request was written within the timeout, not that the running copy acted on
    // it.
    const bool ok = s.waitForBytesWritten(timeout_ms);
    s.disconnectFromServer();
    return ok;
}

} // namespace platform
