/*
 * Carries a one-line raise request over a local socket from one process to another, where it runs
 * the callback given to CInstanceServer. Both ends build the socket path with the same GuardPath
 * call, so they meet when given the same name. SendRaiseRequest blocks for up to its timeout at
 * each of its two waits, while the server works from Qt signals and needs a running event loop.
 */
#include "platform/InstanceChannel.h"

#include "platform/InstanceLock.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr char kRaiseRequest[] = "RAISE\n";
}

bool SendRaiseRequest(const std::u16string& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(GuardPath(name, ".sock")));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

CInstanceServer::CInstanceServer(std::function<void()> onRaise) : m_OnRaise(std::move(onRaise)) {}

CInstanceServer::~CInstanceServer()
{
    Close();
}

bool CInstanceServer::Listen(const std::u16string& name)
{
    Close();
    const QString path = QString::fromStdString(GuardPath(name, ".sock"));
    // The caller holds the instance lock, so a socket file left here belongs
    // to an instance that has ended.
    QLocalServer::removeServer(path);
    m_Server = std::make_unique<QLocalServer>();
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_Server->listen(path)) {
        m_Server.reset();
        return false;
    }
    connect(m_Server.get(), &QLocalServer::newConnection, this, &CInstanceServer::OnConnection);
    return true;
}

void CInstanceServer::Close()
{
    if (m_Server) {
        m_Server->close();
        m_Server.reset();
    }
}

void CInstanceServer::OnConnection()
{
    while (QLocalSocket* socket = m_Server->nextPendingConnection()) {
        // Without this a finished socket would stay until the server, its parent, is deleted.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short request per connection; anything else is ignored.
            while (socket->canReadLine()) {
                // readLine keeps the newline, which is why kRaiseRequest ends in one.
                const QByteArray line = socket->readLine(64);
                if (line == kRaiseRequest && m_OnRaise)
                    m_OnRaise();
            }
            // Without a newline canReadLine stays false and the bytes would pile up, so more than
            // 64 left waiting end the connection.
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}
