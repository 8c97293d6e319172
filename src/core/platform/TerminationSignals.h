// Termination signals (SIGTERM, SIGHUP, SIGINT) delivered to the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a run from outside (SIGTERM at logout and
// shutdown, SIGHUP when the terminal goes, SIGINT from Ctrl+C) into a Qt
// signal on the event loop, where the program can end the way a user ends it.
// The handler only writes the signal's number into a pipe; the event loop
// reads it. Once one has come, the three are the same request: a session's
// end sends SIGTERM and SIGHUP together, and the close they ask for must not
// be cut short by the second. Only Ctrl+C typed again at the terminal, or a
// signal 2 s or more after the first, ends the program at once. One object at
// a time; its end leaves the signals to their default action.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // After a close that did not end the run: the next signal is a new request.
    void Rearm();

signals:
    void terminationRequested(int signal);

private:
    void ReadSignals();

    QSocketNotifier* m_notifier = nullptr;
};
