/*
 * Carries INT and TERM from the signal handler into the Qt event loop: the handler writes the
 * signal's number as one byte into a non-blocking pipe, and a socket notifier on its read end
 * calls readPipe, which emits signalled. The pipe, the last signal and the watcher are file-scope
 * state shared with the handler; create() must run before engineLoaded() installs the handlers.
 */
#include "platform/signal_watcher.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>

namespace {
int pipeFds[2] = {-1, -1};
volatile sig_atomic_t lastSignal = 0;
SignalWatcher* watcher = nullptr;
bool installed = false;

void onSignal(int signalNumber) {
    lastSignal = signalNumber;
    // errno is kept around write() so the interrupted code sees its own value; on a full pipe the
    // byte is simply dropped.
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}
}  // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    if (::pipe(pipeFds) == 0) {
        for (int fd : pipeFds) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);
    }
}

SignalWatcher* SignalWatcher::create(QObject* parent) {
    if (!watcher) watcher = new SignalWatcher(parent);
    return watcher;
}

SignalWatcher* SignalWatcher::instance() { return watcher; }

void SignalWatcher::engineLoaded() {
    if (!watcher || installed || pipeFds[1] < 0) return;
    installed = true;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int SignalWatcher::caught() { return lastSignal; }

void SignalWatcher::poll() {
    if (watcher && lastSignal != 0) QCoreApplication::processEvents();
}

void SignalWatcher::readPipe() {
    char buffer[16];
    ssize_t n = 0;
    // Drains every waiting byte; only the final byte of the last read is kept, so several signals
    // read together emit once, with the later number.
    int last = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) last = buffer[n - 1];
    if (last != 0) emit signalled(last);
}
