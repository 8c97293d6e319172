#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps the program to one run per user. The first start holds a lock file in
// the user's runtime folder for its whole life and answers later starts on a
// local socket beside it; a later start asks the running one for its program
// path and, when it is the same program, asks it to come to the front.
//
// The conversation is a few fixed-size words: a later start sends
// AskProgramPath and gets a 32-bit length and that many bytes of UTF-8 back,
// then sends BringToFront. Anything else closes the connection.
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
        Signalled, // the running program is this one and was asked to come to the front
        OtherProgram, // a different program answered: nothing was sent
        NoAnswer // nobody answered in time: run as a further instance
    };

    static constexpr quint32 AskProgramPath = 0x51565001;
    static constexpr quint32 BringToFront = 0x8064;
    static constexpr qsizetype MaxPathBytes = 16384;

    // `runtimeFolder` holds the lock file and the socket; by default the
    // user's runtime folder ($XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString& runtimeFolder = DefaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    Lock TakeLock();
    Answer SignalRunning();
    // Starts answering later starts; only the holder of the lock listens.
    bool Listen();

    static QString DefaultFolder();
    static QString ServerName(const QString& runtimeFolder);

signals:
    void bringToFrontRequested();

private:
    void AcceptConnections();
    void ReadRequests(QLocalSocket* peer, bool& pathAnswered);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
