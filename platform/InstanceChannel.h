#pragma once
// The local channel between a running instance and a later start: the later
// start asks the running one to restore and raise its main window.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

// Sends one raise request to the instance that listens under the name.
// True when the request was delivered.
bool SendRaiseRequest(const std::u16string& name, int timeoutMs = 1000);

class CInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit CInstanceServer(std::function<void()> onRaise);
    ~CInstanceServer() override;

    // Listens under the name; only the same user can connect.
    bool Listen(const std::u16string& name);
    void Close();

private:
    void OnConnection();

    std::function<void()> m_OnRaise;
    std::unique_ptr<QLocalServer> m_Server;
};
