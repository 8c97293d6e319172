// Starts the way the program starts, without a window, and tells on standard
// output what happened: "first" once it answers later starts, "activated" for
// every request to come to the front, "further", "signalled", "other program"
// or "busy" for a later start. The first start ends when its standard input
// is closed. An argument sets how long the first start waits for a connected
// peer's request, in milliseconds.

#include "gui/app/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void report(const char* what)
{
    std::puts(what);
    std::fflush(stdout);
}

void quitWhenInputCloses(QCoreApplication& app)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            app.quit();
        }
    });
}

const char* laterStartOutcome(SingleInstance::Answer answer)
{
    switch (answer) {
    case SingleInstance::Answer::Signalled:
        return "signalled";
    case SingleInstance::Answer::OtherProgram:
        return "other program";
    case SingleInstance::Answer::Busy:
        return "busy";
    case SingleInstance::Answer::NoWindow:
        break;
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SingleInstance single;
    if (argc > 1)
        single.SetRequestTimeout(QByteArray(argv[1]).toInt());
    const SingleInstance::Lock lock = single.TakeLock();
    if (lock == SingleInstance::Lock::HeldByRunning) {
        if (const char* outcome = laterStartOutcome(single.SignalRunning())) {
            report(outcome);
            return 0;
        }
    }
    if (lock != SingleInstance::Lock::Taken) {
        report("further");
        return 0;
    }

    QObject::connect(&single, &SingleInstance::bringToFrontRequested, [] { report("activated"); });
    if (!single.Listen()) {
        report("not listening");
        return 1;
    }
    report("first");
    quitWhenInputCloses(app);
    return app.exec();
}
