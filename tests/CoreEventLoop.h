#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

// What core tests need of Qt's event loop: an application for the timers and watches of the
// code under test, and a way to turn the loop until something has happened.

// A member of a test fixture; the application lives as long as the fixture.
class TCoreTestApp
{
public:
    TCoreTestApp()
        : FApp(FArgc, FArgv)
    {}

private:
    int FArgc = 1;
    char FName[10] = "core_test";
    char *FArgv[2] = {FName, nullptr};
    QCoreApplication FApp;
};

// Turns the event loop until `done`, or until `msecs` have passed; what `done` says then.
inline bool TurnEventsUntil(const std::function<bool()> &done, int msecs = 5000)
{
    QDeadlineTimer deadline(msecs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
