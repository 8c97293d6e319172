// Starts the way the program starts, without a window, and tells on standard
// output what happened: "first" once it answers later starts, "activated" for
// every request to come to the front, "further", "signalled" or
// "other program" for a later start. The first start ends when its standard
// input is closed.

#include "mainwindow/SingleInstance.h"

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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SingleInstance single;
    const SingleInstance::Lock lock = single.TakeLock();
    if (lock == SingleInstance::Lock::HeldByRunning) {
        switch (single.SignalRunning()) {
        case SingleInstance::Answer::Signalled:
            report("signalled");
            return 0;
        case SingleInstance::Answer::OtherProgram:
            report("other program");
            return 0;
        case SingleInstance::Answer::NoAnswer:
            break;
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
