// Termination signals (SIGTERM, SIGHUP, SIGINT) delivered to the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a run from outside (SIGTERM at logout and
// shutdown, SIGHUP when the terminal goes, SIGINT from Ctrl+C) into a Qt
// signal on the event loop, where the program can end the way a user ends it.
// The handler only writes the signal's number into a pipe; the event loop
// reads it. From the first signal on, the signals end the program at once
// again, so a second one is never held up by a close that is still running.
// One object at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Catches the signals; done by the constructor, and again after a close
    // that did not end the run.
    void Arm();
    // Leaves the signals to their default action: the program ends at once.
    static void Disarm();

signals:
    void terminationRequested(int signal);

private:
    void ReadSignals();

    QSocketNotifier* m_notifier = nullptr;
};
