// One run per user: a lock file, and a socket through which a later start brings the window up.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps the program to one run per user. The first start holds a lock file in
// the user's runtime folder for its whole life and, once its window exists,
// listens on a local socket beside it. A later start that gets through to
// that socket asks the system which program listens there and, when it is this
// same program, leaves it a request to come to the front and ends: the request
// waits in the socket until the running window reads it, however busy it is.
//
// The request is one 32-bit word, BringToFront, sent as the first and only
// thing on a connection; anything else closes the connection.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Lock
    {
        Taken, // this is the first start
        HeldByRunning, // another start holds it
        Unavailable // no runtime folder or the lock cannot be made: run anyway
    };

    enum class Answer
    {
        Signalled, // the running window is this program and was asked to come to the front
        OtherProgram, // a different program, or one that cannot be told: nothing was sent
        Busy, // the running window takes no connection now: nothing was sent
        NoWindow // the running start has no window yet: run as a further instance
    };

    static constexpr quint32 BringToFront = 0x8064;
    // How long the running window waits for a connected later start's request.
    static constexpr int DefaultRequestTimeoutMs = 2000;

    // `runtimeFolder` holds the lock file and the socket; by default the
    // user's runtime folder ($XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString& runtimeFolder = DefaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    Lock TakeLock();
    // Never waits for the running window: everything it needs comes from the
    // system, and the request is left in the socket.
    Answer SignalRunning();
    // Starts answering later starts; only the holder of the lock listens.
    bool Listen();
    void SetRequestTimeout(int milliseconds) { m_requestTimeoutMs = milliseconds; }

    static QString DefaultFolder();
    static QString ServerName(const QString& runtimeFolder);

signals:
    void bringToFrontRequested();

private:
    void AcceptConnections();
    void ReadRequest(QLocalSocket* peer);

    QString m_folder;
    int m_requestTimeoutMs = DefaultRequestTimeoutMs;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
