#pragma once

#include <QObject>

class QSocketNotifier;

// INT and TERM handled by the program itself. The database engine's client library installs
// handlers of its own when the first database is attached and shuts its connections down under
// the running program; handlers installed after that attach replace them. The handler only
// writes the signal's number to a pipe; the pipe's notifier carries it into the event loop.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    // The one watcher of the process; made by the entry point that wants the signals, which then
    // calls engineLoaded() right after the first attach (the data module does).
    static SignalWatcher* create(QObject* parent = nullptr);
    static SignalWatcher* instance();
    // Installs the handlers, when a watcher exists; repeated calls do nothing.
    static void engineLoaded();
    // The last signal caught (SIGINT, SIGTERM), 0 while none came. Readable at any moment.
    static int caught();
    // Lets queued events run, so that a signal that came reaches signalled(); for work that runs
    // without returning to the event loop.
    static void poll();

signals:
    void signalled(int signalNumber);

private:
    explicit SignalWatcher(QObject* parent);
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
